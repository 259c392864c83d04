#include "TestRegistry.h"
#include "platform/widgets/Application.h"

#include <QTest>
#include <cstdio>

namespace testsupport {

std::map<std::string, TTestFactory>& WidgetTests() {
    static std::map<std::string, TTestFactory> tests;
    return tests;
}

} // namespace testsupport

// tests_widgets NAME [Qt Test options]: runs the test class NAME; without a name, all of them. The
// program's own application object runs underneath, as in the program.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::TApplication app(argc, argv);
    const auto& tests = testsupport::WidgetTests();
    if (argc > 1 && argv[1][0] != '-') {
        const auto found = tests.find(argv[1]);
        if (found == tests.end()) {
            std::fprintf(stderr, "no test class %s\n", argv[1]);
            return 2;
        }
        argv[1] = argv[0];
        const auto test = found->second();
        return QTest::qExec(test.get(), argc - 1, argv + 1);
    }
    int failures = 0;
    for (const auto& [name, factory] : tests) {
        const auto test = factory();
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
