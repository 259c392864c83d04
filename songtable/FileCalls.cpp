/*
 * Binds the replaceable read and write hooks to POSIX calls.
 */
#include "FileCalls.h"

#include <unistd.h>

namespace songtable {

TFileCalls TFileCalls::System() {
    return {::pread, ::write};
}

} // namespace songtable
