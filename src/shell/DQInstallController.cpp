/*
 * Offers to install the program for the user when its executable lies outside the Applications
 * folder and the system's program folders. The handler fills the gaps in the Environment, tests
 * the location, asks, and then runs installCopy() followed by writeDesktopEntry(). That order
 * matters, because the entry points the launcher at the path the copy has just taken. The methods
 * are static and share no changing state; what outlasts a call is the files on disk and the stored
 * "do not ask again" choice. Questions and the failure report go through the callbacks of the
 * Environment, so the flow runs without message boxes when a caller supplies its own.
 */
#include "shell/DQInstallController.h"

#include "platform/DQBundle.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "platform/DQPath.h"
#include "platform/DQStandardFolders.h"
#include "platform/DQUserDefaults.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// The handler sets this key when the box was ticked; it does not read the key before asking.
const QString DQInstallController::SuppressAppShouldBeMovedKey = QStringLiteral("SuppressAppShouldBeMoved");
const QString DQInstallController::DesktopEntryFileName = QStringLiteral("com.orvane.Dupliqa.desktop");
const QString DQInstallController::IconFileName = QStringLiteral("dupliqa.svg");

namespace {

const QString kButtons = QStringLiteral("Buttons");
// Bounds the memory a copy needs: an executable of 5.5 MiB passes through in six chunks instead of
// being held whole.
constexpr qint64 kCopyChunk = 1024 * 1024;

QString localized(const char *key, const QString &table = QStringLiteral("Localizable"))
{
    return DQLocalizedStrings::localizedString(QString::fromLatin1(key), table);
}

// Our texts as they stand: never read as markup.
void preparePlainBox(QMessageBox &box)
{
    box.setTextFormat(Qt::PlainText);
    box.setIcon(QMessageBox::Information);
}

// Without a display the empty answer means neither install nor suppress, so a run nobody could
// answer installs nothing and stores no choice.
DQInstallController::OfferAnswer askToInstallWithMessageBox()
{
    if (!DQInstallController::canAskQuestions())
        return {};
    QMessageBox box;
    preparePlainBox(box);
    box.setText(localized("AlertMessageText_RunningNotFromAppFolder"));
    box.setInformativeText(localized("AlertInformativeText_WishInstallQuestion"));
    QPushButton *install = box.addButton(localized("AlertButtonTitle_Install", kButtons), QMessageBox::AcceptRole);
    QPushButton *dontInstall =
        box.addButton(localized("AlertButtonTitle_DontInstall", kButtons), QMessageBox::RejectRole);
    box.setDefaultButton(install);
    // Escape and closing the box count as declining; Return, on the default button, installs.
    box.setEscapeButton(dontInstall);
    // The key is its own English text, so the box reads well before a translation exists.
    auto *suppress = new QCheckBox(DQLocalizedStrings::localizedString(QStringLiteral("Do not ask again"), kButtons));
    box.setCheckBox(suppress);
    box.exec();
    // The tick is read whichever button was pressed, so someone can decline and silence the
    // question in one go. It has to be read here, while the box that owns the check box still
    // exists.
    return {box.clickedButton() == install, suppress->isChecked()};
}

// False keeps the installed copy. That is also the answer without a display, so nothing is
// replaced unless someone agreed to it.
bool askToOverwriteWithMessageBox()
{
    if (!DQInstallController::canAskQuestions())
        return false;
    QMessageBox box;
    preparePlainBox(box);
    box.setWindowTitle(localized("AlertTitle_AlreadyInstalled"));
    box.setText(localized("AlertTitle_AlreadyInstalled"));
    box.setInformativeText(localized("AlertTitle_OverwriteQuestion"));
    QPushButton *overwrite =
        box.addButton(localized("AlertButtonTitle_Overwrite", kButtons), QMessageBox::DestructiveRole);
    QPushButton *keep = box.addButton(localized("AlertButtonTitle_DontOverWrite", kButtons), QMessageBox::RejectRole);
    box.setDefaultButton(overwrite);
    // Closing the box or pressing Escape must never replace the old copy, so both lead to the
    // reject button.
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == overwrite;
}

void reportFailureWithMessageBox()
{
    if (!DQInstallController::canAskQuestions())
        return;
    QMessageBox box;
    preparePlainBox(box);
    // Has to follow preparePlainBox(), which sets the information icon.
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(localized("AlertTitle_InstallationFailder"));
    box.setText(localized("AlertTitle_InstallationFailder"));
    box.setInformativeText(localized("AlertTitle_CopyToApplicationFolderSuggestion"));
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

// The general escapes of a desktop entry string value.
QString escapeString(const QString &value)
{
    QString result;
    // One pass over the input, so the backslashes added here are not escaped again. A tab becomes
    // the two characters \t, and a single backslash becomes two.
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            result += QStringLiteral("\\\\");
            break;
        case '\n':
            result += QStringLiteral("\\n");
            break;
        case '\t':
            result += QStringLiteral("\\t");
            break;
        case '\r':
            result += QStringLiteral("\\r");
            break;
        default:
            result += c;
            break;
        }
    }
    return result;
}

} // namespace

void DQInstallController::handleApplicationLaunchOutOfAppsFodler()
{
    handleApplicationLaunchOutOfAppsFodler(Environment());
}

// Takes the Environment by value, so the defaults filled in below stay local to this call. Each
// field is replaced only when it is empty or null, which lets a caller override some and leave the
// rest.
void DQInstallController::handleApplicationLaunchOutOfAppsFodler(Environment environment)
{
    if (environment.applicationFilePath.isEmpty())
        environment.applicationFilePath = QCoreApplication::applicationFilePath();
    if (environment.applicationsFolder.isEmpty())
        environment.applicationsFolder = DQStandardFolders::applications();
    if (environment.dataHome.isEmpty())
        environment.dataHome = DQStandardFolders::dataHome();
    // The pointer is borrowed: the caller keeps ownership, and the object has to live until the
    // call returns.
    DQUserDefaults &defaults = environment.defaults ? *environment.defaults : DQUserDefaults::standard();
    if (!environment.askToInstall)
        environment.askToInstall = askToInstallWithMessageBox;
    if (!environment.askToOverwrite)
        environment.askToOverwrite = askToOverwriteWithMessageBox;
    if (!environment.reportInstallationFailure)
        environment.reportInstallationFailure = reportFailureWithMessageBox;

    // The test is made on the folder that holds the executable: for /home/user/Downloads/dupliqa
    // it is /home/user/Downloads. An unknown path ends the call without a question, since there
    // would be nothing to copy.
    const QFileInfo application(environment.applicationFilePath);
    if (environment.applicationFilePath.isEmpty() ||
        isInstalledLocation(application.absolutePath(), environment.applicationsFolder))
        return;

    const OfferAnswer answer = environment.askToInstall();
    if (answer.install) {
        const QString target = DQPath::appendingPathComponent(environment.applicationsFolder, application.fileName());
        // exists() follows links and is false for a link whose target is gone. The second test
        // catches that case, so a dangling link is not replaced without asking either.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            // Keeping the old copy ends the offer; the box is not looked at then.
            if (!environment.askToOverwrite())
                return;
        }
        QString error;
        // The folder has to exist first, because installCopy() creates its temporary file inside
        // it. A failure of either step is logged and reported, and no desktop entry is written.
        if (!QDir().mkpath(environment.applicationsFolder) ||
            !installCopy(environment.applicationFilePath, target, &error)) {
            DQLog::format(QStringLiteral("Installing Dupliqa into %@ failed: %@"), environment.applicationsFolder,
                          error);
            environment.reportInstallationFailure();
        } else if (!writeDesktopEntry(target, environment.dataHome, &error)) {
            // The copy itself is in place and runs; only the launcher will not list it.
            DQLog::format(QStringLiteral("Dupliqa was installed at %@, but its desktop entry could not be written: %@"),
                          target, error);
        }
    }
    // Reached after a declined offer as well as after a finished or failed installation, so the
    // tick counts in each of these cases.
    if (answer.suppress) {
        defaults.setBool(SuppressAppShouldBeMovedKey, true);
        defaults.synchronize();
    }
}

bool DQInstallController::isInstalledLocation(const QString &folder, const QString &applicationsFolder)
{
    // The empty folder is ruled out first, so an unknown Applications folder never takes part in
    // the path test.
    if (!applicationsFolder.isEmpty() && DQPath::isSubpath(folder, applicationsFolder))
        return true;
    // Programs below these folders are left alone: one in /usr/local/bin, for example, lies below
    // /usr and gets no offer.
    for (const char *systemFolder : {"/usr", "/opt", "/app", "/snap"}) {
        if (DQPath::isSubpath(folder, QString::fromLatin1(systemFolder)))
            return true;
    }
    return false;
}

// Works in the order create, fill, flush, set permissions, close, rename. Until the rename
// succeeds only the temporary file is touched, and its destructor removes it on each early return.
bool DQInstallController::installCopy(const QString &source, const QString &target, QString *error)
{
    // Stores the reason if the caller wants one and returns false, so an exit can be written as a
    // single return statement.
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QFile input(source);
    if (!QFileInfo(source).isFile() || !input.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(source, input.errorString()));

    const QFileInfo targetInfo(target);
    // Placed in the target's own folder because rename() cannot cross file systems. The leading
    // dot hides it from ordinary listings, and the X's are replaced by a unique ending: "dupliqa"
    // may give ".dupliqa.aB3xYz".
    QTemporaryFile output(DQPath::appendingPathComponent(targetInfo.absolutePath(),
                                                         QStringLiteral(".%1.XXXXXX").arg(targetInfo.fileName())));
    if (!output.open())
        return fail(QStringLiteral("cannot write beside %1: %2").arg(target, output.errorString()));
    while (true) {
        const QByteArray chunk = input.read(kCopyChunk);
        // An empty chunk can mean the end of the file or a read error. Without telling them apart,
        // a truncated copy would be taken for a complete one.
        if (chunk.isEmpty()) {
            if (input.error() != QFileDevice::NoError || !input.atEnd())
                return fail(QStringLiteral("reading %1 failed: %2").arg(source, input.errorString()));
            break;
        }
        if (output.write(chunk) != chunk.size())
            return fail(QStringLiteral("writing the copy failed: %1").arg(output.errorString()));
    }
    // flush() hands Qt's buffer to the system and fsync() then waits for the disk, so the order
    // cannot be swapped. Doing both before the rename keeps a crash from leaving the target's name
    // on a file whose contents never arrived.
    if (!output.flush() || ::fsync(output.handle()) != 0)
        return fail(QStringLiteral("writing the copy failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    // Mode 0755: the owner may write, everyone may read and run. A temporary file starts out
    // readable and writable by its owner only, and setting the mode before the rename means the
    // target never appears without its execute bits.
    const QFileDevice::Permissions executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther;
    if (!output.setPermissions(executable))
        return fail(QStringLiteral("cannot make the copy executable: %1").arg(output.errorString()));
    const QString temporaryPath = output.fileName();
    // Closed before the rename, since Linux refuses to run a file that is still open for writing.
    output.close();
    // rename() replaces an older copy in one step: the target is always either the old or the new one.
    if (::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(
            QStringLiteral("cannot move the copy into place: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    // The temporary name is gone now. Left on, the destructor would still try to delete whatever
    // has that name by then.
    output.setAutoRemove(false);
    return true;
}

// Takes the bundled entry as a template and swaps in the given executable and icon. The executable
// is not checked here; the handler calls this only after installCopy() has succeeded.
bool DQInstallController::writeDesktopEntry(const QString &executable, const QString &dataHome, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };

    // The icon first, so the entry never names a missing file.
    const QString iconFolder = DQPath::appendingPathComponent(dataHome, QStringLiteral("icons/hicolor/scalable/apps"));
    const QString iconPath = DQPath::appendingPathComponent(iconFolder, IconFileName);
    // Decides both whether an icon file is written and whether the entry gets an Icon line, so the
    // two always agree.
    bool iconBundled = false;
    const QByteArray icon =
        DQBundle::dataForResource(QStringLiteral("images/app/Dupliqa"), QStringLiteral("svg"), &iconBundled);
    if (iconBundled) {
        // QSaveFile writes to a temporary file and replaces the old icon only in commit(); any
        // earlier failure leaves the old one as it was.
        QSaveFile iconFile(iconPath);
        if (!QDir().mkpath(iconFolder) || !iconFile.open(QIODevice::WriteOnly) || iconFile.write(icon) != icon.size() ||
            !iconFile.commit())
            return fail(QStringLiteral("cannot write the icon %1").arg(iconPath));
    }

    QByteArray bundledEntry = DQBundle::dataForResource(QStringLiteral("dupliqa"), QStringLiteral("desktop"));
    // The fallback has no Exec line of its own, because the loop below adds one after the group
    // header.
    if (bundledEntry.isEmpty())
        bundledEntry =
            "[Desktop Entry]\nType=Application\nName=Dupliqa\nMimeType=inode/directory;\nCategories=Utility;\n";
    // The packaged entry with this copy's program and icon in place of the packaged ones.
    QStringList lines;
    // Tracks whether the current line belongs to the main group. Lines of other groups pass
    // through unchanged, including any Exec or Icon lines they have.
    bool inMainGroup = false;
    for (const QString &line : QString::fromUtf8(bundledEntry).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')))
            inMainGroup = trimmed == QLatin1String("[Desktop Entry]");
        if (inMainGroup &&
            (trimmed.startsWith(QLatin1String("Exec=")) || trimmed.startsWith(QLatin1String("TryExec=")) ||
             trimmed.startsWith(QLatin1String("Icon="))))
            continue;
        lines << line;
        // Adding the new lines right after the header puts them in the main group wherever the old
        // ones stood. Exec is a command line and needs quoting, while TryExec and Icon are plain
        // strings and need only the general escapes. The %F makes the launcher pass the chosen
        // files as separate arguments.
        if (trimmed == QLatin1String("[Desktop Entry]")) {
            lines << QStringLiteral("Exec=") + desktopEntryExecArgument(executable) + QStringLiteral(" %F");
            lines << QStringLiteral("TryExec=") + escapeString(executable);
            if (iconBundled)
                lines << QStringLiteral("Icon=") + escapeString(iconPath);
        }
    }

    const QString entryFolder = DQPath::appendingPathComponent(dataHome, QStringLiteral("applications"));
    const QString entryPath = DQPath::appendingPathComponent(entryFolder, DesktopEntryFileName);
    QSaveFile entry(entryPath);
    // Splitting text that ends in a newline yields a last empty item, so joining gives the final
    // newline back.
    const QByteArray text = lines.join(QLatin1Char('\n')).toUtf8();
    if (!QDir().mkpath(entryFolder) || !entry.open(QIODevice::WriteOnly) || entry.write(text) != text.size() ||
        !entry.commit())
        return fail(QStringLiteral("cannot write %1").arg(entryPath));
    return true;
}

// Two layers, innermost first: quoting for the command line, then the general string escapes,
// which a reader undoes in reverse order. For /opt/a$b the loop gives "/opt/a\$b" and
// escapeString() doubles the backslash, giving "/opt/a\\$b". A backslash in the path therefore
// ends up as four.
QString DQInstallController::desktopEntryExecArgument(const QString &path)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        // A single percent sign would start a field code such as %F, so "100%" is written as
        // "100%%".
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return escapeString(quoted);
}

// The cast fails when there is no application object or only a QCoreApplication, so a console
// program gets false whatever the platform name is.
bool DQInstallController::canAskQuestions()
{
    const QString platform = QGuiApplication::platformName();
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && platform != QLatin1String("offscreen") &&
           platform != QLatin1String("minimal");
}
