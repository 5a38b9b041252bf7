/*
 * Turns the command line into the editor's start-up message, and describes the editor and its two
 * file types to registerDesktopFileTypes, which does the registering. The two functions share no
 * state.
 */
#include "editor/EditorStartup.h"

#include "editor/common/QEditorProduct.h"
#include "platform/system/DesktopFileTypes.h"
#include "widgets/QGMHelpers.h"

QString buildStartupMessage(const QStringList &arguments)
{
    QString message;
    QString pendingOption;
    for (const QString &entry : arguments) {
        if (entry.startsWith(QLatin1Char('-'))) {
            // Overwriting the waiting option is what drops the earlier one: "-a", "-b", "x" gives
            // the single line "[CutbenchRUN]-b x". One still waiting when the loop ends is never
            // appended.
            pendingOption = entry;
            continue;
        }
        QString content = entry;
        if (!pendingOption.isEmpty()) {
            content = pendingOption + QLatin1Char(' ') + entry;
            pendingOption.clear();
        }
        message += QStringLiteral("[CutbenchRUN]") + content + QLatin1Char('\n');
    }
    return message;
}

bool registerEditorFileTypes(const QString &programPath, const QString &dataHome)
{
    // Both file types share this text; the title and "ProjectFile" are joined without a blank.
    const QString description = QStringLiteral("%1ProjectFile").arg(EditorProduct::title());
    DesktopProgramEntry entry;
    entry.id = QStringLiteral("quorvel-cutbench");
    entry.name = EditorProduct::title();
    entry.comment = QStringLiteral("Multi-track video editor");
    entry.programPath = programPath;
    entry.iconFile = appFilePath(QStringLiteral("/image/common/icon600x600.png"));
    entry.types = {
        {QStringLiteral("qvproj"), QStringLiteral("application/x-qvproj"), description,
         appFilePath(QStringLiteral("/image/common/doc.ico"))},
        {QStringLiteral("qvpkg"), QStringLiteral("application/x-qvpkg"), description,
         appFilePath(QStringLiteral("/image/common/archive.ico"))},
    };
    return registerDesktopFileTypes(entry, dataHome);
}
