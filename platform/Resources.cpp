/*
 * Finds an embedded file by walking the Qt resource tree and comparing base names, then copies its
 * bytes out; the first match decides, even when it cannot be opened.
 */
#include "Resources.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace platform {

std::optional<std::vector<uint8_t>> LoadResource(const std::string& name) {
    const QString wanted = QString::fromStdString(name);
    QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // completeBaseName() drops only the last extension: "a.b.wav" is found as "a.b".
        if (QFileInfo(path).completeBaseName().compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray bytes = file.readAll();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    return std::nullopt;
}

} // namespace platform
