/*
 * Builds the store from three property list files and writes the user's one back. load() runs
 * initTemplates(), which reads the user, custom and application files in that order and yields no
 * store if one fails; a missing user or custom file counts as an empty list, a missing application
 * file as a failure. Pictures are held in memory as QImage and on disk as bytes: they are decoded
 * after reading, and writeUserTemplates() encodes them as PNG in copies. Failures go to the
 * current thread's error controller, and trouble with the user file is also put to the user.
 */
#include "checks/TLMCheckTemplateStore.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVInvisibleErrorScope.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/files/TLMApplicationFolders.h"
#include "foundation/text/TLMLocalized.h"
#include "platform/QVPropertyList.h"
#include "widgets/application/ZARNApplication.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

#include <mutex>

const QString TLMCheckTemplateStore::userTemplatesFileName = QStringLiteral("Check Templates.plist");
const QString TLMCheckTemplateStore::customTemplatesFileName =
    QStringLiteral("Quorvex Check Templates.plist");

namespace {

const QString templatesKey = QStringLiteral("Templates");

// Looked up on each call instead of being kept, because the controller belongs to the calling
// thread.
QVErrorController &errors()
{
    return QVErrorController::errorControllerForCurrentThread();
}

bool isImageElement(const TLMCheckDictionary &element)
{
    return element.string(QStringLiteral("Kind")).compare(QStringLiteral("Image"), Qt::CaseInsensitive) == 0;
}

// Covers the elements of both the page and the check. The list is const, but its references lead
// to dictionaries that the visitor may change.
template <class Visit> void forEachImageElement(const TLMCheckDictionaryList &templates, Visit visit)
{
    for (const TLMCheckDictionaryRef &checkTemplate : templates)
        for (const QString &key : {TLMCheckDictionary::pageElementsKey, TLMCheckDictionary::checkElementsKey})
            for (const TLMCheckDictionaryRef &element : checkTemplate->elements(key))
                if (isImageElement(*element))
                    visit(*element);
}

// The templates of a file's root; a root without a "Templates" array has none.
TLMCheckDictionaryList templatesOfRoot(const QVariant &root)
{
    TLMCheckDictionaryList templates;
    const QVariant list = root.toMap().value(templatesKey);
    if (list.typeId() != QMetaType::QVariantList)
        return templates;
    // Entries that are not dictionaries are skipped without an error, and the rest still load.
    for (const QVariant &item : list.toList())
        if (item.typeId() == QMetaType::QVariantMap)
            templates.append(TLMCheckDictionary::fromVariantMap(item.toMap()));
    return templates;
}

QVariant readPropertyList(const QString &path)
{
    const QVariant root = QVPropertyListFromFile(path);
    // A root of another type becomes an invalid QVariant, so callers need only test isValid() to
    // catch both an unreadable file and a wrong root.
    return root.typeId() == QMetaType::QVariantMap ? root : QVariant();
}

TLMCheckDictionaryRef firstWithID(const TLMCheckDictionaryList &templates, const QString &identifier)
{
    // In Qt a null string equals an empty one, so without this test a null identifier would match
    // a template whose ID reads as empty.
    if (identifier.isNull())
        return nullptr;
    for (const TLMCheckDictionaryRef &checkTemplate : templates)
        if (checkTemplate->string(QStringLiteral("ID")) == identifier)
            return checkTemplate;
    return nullptr;
}

// The PNG form of an image; empty when it has none.
QByteArray pngData(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer must be open for writing before save() can use it; a failure at any of the three
    // steps gives the same empty result, which makes writeUserTemplates() drop the picture.
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

} // namespace

// The functions stand between the store and the system, so an environment with other functions can
// replace the prompts' effects and the rename. Existence checks and reading do not pass through
// them and use the given paths directly.
TLMCheckTemplateStore::Environment TLMCheckTemplateStore::Environment::standard()
{
    Environment environment;
    environment.supportFolder = TLMApplicationSupportFolder();
    // The ":/" prefix makes this a Qt resource inside the program, not a file in the support
    // folder.
    environment.applicationTemplatesPath = QStringLiteral(":/Check Templates.plist");
    environment.isReadable = [](const QString &path) { return QFileInfo(path).isReadable(); };
    environment.renameFile = [](const QString &from, const QString &to) { return QFile::rename(from, to); };
    environment.revealFolder = [](const QString &folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    environment.quit = [] {
        if (ZARNApplication *application = ZARNApplication::sharedApplication())
            application->terminate();
    };
    return environment;
}

TLMCheckTemplateStore *TLMCheckTemplateStore::sharedCheckTemplateStore()
{
    static std::once_flag once;
    static std::unique_ptr<TLMCheckTemplateStore> shared;
    // Runs once even when several threads ask at the same time. If that load fails, the pointer
    // stays null and later calls return null too, without another try. The static pointer keeps
    // ownership, so callers must not delete the result.
    std::call_once(once, [] { shared = load(Environment::standard()); });
    return shared.get();
}

// The caller owns the result and must check it for null: a store with only some of its lists
// loaded is not handed out.
std::unique_ptr<TLMCheckTemplateStore> TLMCheckTemplateStore::load(const Environment &environment)
{
    std::unique_ptr<TLMCheckTemplateStore> store(new TLMCheckTemplateStore(environment));
    if (!store->initTemplates())
        return nullptr;
    return store;
}

bool TLMCheckTemplateStore::initTemplates()
{
    QVInvisibleErrorScope scope;
    (void)errors().beginErrorScope(QStringLiteral("checkTemplateStoreInitializingCheckTemplates"));
    // The first failure ends the chain, so the files after it are not read and their prompts or
    // errors do not appear.
    return initUserTemplates() && initCustomTemplates() && initApplicationTemplates();
}

QString TLMCheckTemplateStore::userTemplatesPath() const
{
    return QDir(m_environment.supportFolder).filePath(userTemplatesFileName);
}

// Works in stages: the file must exist, then be readable, then parse as a dictionary. The first
// two prompts' loops end only when the obstacle is gone or the user gives another answer than "Go
// to". The list is cleared first, so each early return leaves it empty.
bool TLMCheckTemplateStore::initUserTemplates()
{
    m_userTemplates.clear();
    const QString path = userTemplatesPath();
    if (!QFileInfo::exists(path))
        return true;
    const QString displayName = QFileInfo(path).fileName();
    const QString folder = QFileInfo(path).absolutePath();
    const QString goTo = TLMLocalized("Go to %1").arg(displayName);

    if (!m_environment.isReadable(path)) {
        QVLog(QStringLiteral("The check templates file at %@ isn't readable."), path);
        QVPrompt permission;
        permission.statement =
            TLMLocalized(
                "The check templates file \"%1\" can't be opened because you don't have permission to make "
                "changes to it.")
                .arg(displayName);
        permission.message = TLMLocalized(
            "1. Click the \"Go to\" button below.\n\n2. Go to the File menu and click the Get Info menu "
            "item.\n\n3. Expand the Sharing & Permissions section at the bottom of the window and be sure "
            "you have read & write permission.");
        permission.iconName = QStringLiteral("alert_icon");
        // The answer is the position of the button in this list: 0 quits and 1 shows the folder.
        // The second prompt has another button in between, so there "Go to" is 2.
        permission.buttonTitles = {TLMLocalized("Quit"), goTo};
        while (!m_environment.isReadable(path)) {
            const qint64 answer = QVPromptUser(permission);
            if (answer == 1) {
                m_environment.revealFolder(folder);
                // Back to the loop's condition, which checks the file again: once the permission
                // is corrected, loading goes on, otherwise the same prompt returns.
                continue;
            }
            // The program is on its way out, or nobody can be asked: no templates are offered.
            if (answer == 0)
                m_environment.quit();
            // quit() may return, so the error is still recorded and the load still fails.
            errors().addErrorNamed(QStringLiteral("checkTemplateStoreUnableToInitializeUserTemplates"),
                                   QVErrorController::detailsForItemAt(path));
            return false;
        }
    }

    QVariant root = readPropertyList(path);
    if (!root.isValid()) {
        QVLog(QStringLiteral("Couldn't initialize user check templates from %@."), path);
        // The file is read a second time before the user is asked anything.
        root = readPropertyList(path);
    }
    if (!root.isValid()) {
        QVPrompt format;
        format.statement =
            TLMLocalized(
                "The check templates file \"%1\" can't be used because it's not in the right format.")
                .arg(QDir(folder).filePath(displayName));
        format.message =
            TLMLocalized("Click the Create New Templates File button to create a new check templates "
                         "file.  Click the Quit button to quit without making any changes.");
        format.iconName = QStringLiteral("alert_icon");
        format.buttonTitles = {TLMLocalized("Quit"), TLMLocalized("Create New Templates File"), goTo};
        while (!root.isValid()) {
            const qint64 answer = QVPromptUser(format);
            if (answer == 1) {
                if (!setDamagedUserFileAside(path)) {
                    errors().addErrorNamed(
                        QStringLiteral("checkTemplateStoreUnableToInitializeUserTemplates"));
                    return false;
                }
                // Success with an empty list: nothing is written here, and the path stays free
                // until writeUserTemplates() creates the new file.
                return true;
            }
            if (answer == 2) {
                m_environment.revealFolder(folder);
            } else {
                if (answer == 0)
                    m_environment.quit();
                errors().addErrorNamed(QStringLiteral("checkTemplateStoreUnableToInitializeUserTemplates"),
                                       QVErrorController::detailsForItemAt(path));
                return false;
            }
            // Read again after the folder was shown, so a file repaired in the meantime ends the
            // loop and is loaded below.
            root = readPropertyList(path);
        }
    }
    m_userTemplates = templatesOfRoot(root);
    convertImageDataInTemplatesToImages(m_userTemplates);
    return true;
}

// Renames the file instead of deleting it, so its contents stay available to the user. On failure
// this adds the error about the move, and initUserTemplates() adds its own after it.
bool TLMCheckTemplateStore::setDamagedUserFileAside(const QString &path)
{
    const QDir folder = QFileInfo(path).absoluteDir();
    QString aside = folder.filePath(QStringLiteral("Check Templates (damaged).plist"));
    // Looks for a free name so that an earlier damaged file is kept: "Check Templates
    // (damaged).plist" first, then "Check Templates (damaged) 1.plist", then 2 and so on.
    for (int number = 1; QFileInfo::exists(aside); ++number)
        aside = folder.filePath(QStringLiteral("Check Templates (damaged) %1.plist").arg(number));
    if (!m_environment.renameFile(path, aside)) {
        QVLog(QStringLiteral("Couldn't move the damaged check templates file %@ aside to %@."), path, aside);
        errors().addErrorNamed(QStringLiteral("unableToMoveFile"),
                               QVErrorController::detailsForMoveItemAt(path, aside));
        return false;
    }
    QVLog(QStringLiteral("The damaged check templates file %@ was moved aside to %@."), path, aside);
    return true;
}

// Unlike the user file, a custom file that cannot be read brings no prompt; it makes the whole
// load fail.
bool TLMCheckTemplateStore::initCustomTemplates()
{
    m_customTemplates.clear();
    const QString path = QDir(m_environment.supportFolder).filePath(customTemplatesFileName);
    if (!QFileInfo::exists(path))
        return true;
    const QVariant root = readPropertyList(path);
    if (!root.isValid()) {
        errors().addErrorNamed(QStringLiteral("checkTemplateStoreUnableToInitializeCustomTemplates"),
                               QVErrorController::detailsForItemAt(path));
        return false;
    }
    m_customTemplates = templatesOfRoot(root);
    convertImageDataInTemplatesToImages(m_customTemplates);
    return true;
}

bool TLMCheckTemplateStore::initApplicationTemplates()
{
    m_applicationTemplates.clear();
    const QString &path = m_environment.applicationTemplatesPath;
    // This file is required, so its absence is an error, with the general failure added before its
    // cause.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        errors().addErrorNamed(QStringLiteral("checkTemplateStoreUnableToInitializeApplicationTemplates"));
        errors().addErrorNamed(QStringLiteral("fileDoesNotExist"), QVErrorController::detailsForItemAt(path));
        return false;
    }
    const QVariant root = readPropertyList(path);
    if (!root.isValid()) {
        errors().addErrorNamed(QStringLiteral("checkTemplateStoreUnableToInitializeApplicationTemplates"),
                               QVErrorController::detailsForItemAt(path));
        return false;
    }
    m_applicationTemplates = templatesOfRoot(root);
    convertImageDataInTemplatesToImages(m_applicationTemplates);
    return true;
}

// Runs after each list is read. The format is detected from the bytes, so a picture need not be
// PNG in the file, though a user template's picture is PNG once saved.
void TLMCheckTemplateStore::convertImageDataInTemplatesToImages(const TLMCheckDictionaryList &templates)
{
    forEachImageElement(templates, [](TLMCheckDictionary &element) {
        const QVariant data = element.value(QStringLiteral("Data"));
        if (data.typeId() != QMetaType::QByteArray)
            return;
        const QImage image = QImage::fromData(data.toByteArray());
        // Bytes that do not decode stay in place, and writeUserTemplates() writes them back
        // unchanged.
        if (!image.isNull())
            element.setValue(QStringLiteral("Data"), image);
    });
}

TLMCheckDictionaryRef TLMCheckTemplateStore::templateWithID(const QString &identifier) const
{
    // The order decides when an ID occurs more than once: a user template hides a custom one, and
    // both hide an application template.
    for (const TLMCheckDictionaryList *list : {&m_userTemplates, &m_customTemplates, &m_applicationTemplates})
        if (TLMCheckDictionaryRef found = firstWithID(*list, identifier))
            return found;
    return nullptr;
}

// Names come in list order, with duplicates kept, and from the user's templates alone.
QStringList TLMCheckTemplateStore::userTemplateNames() const
{
    QStringList names;
    for (const TLMCheckDictionaryRef &checkTemplate : m_userTemplates)
        names.append(checkTemplate->string(QStringLiteral("Name")));
    return names;
}

bool TLMCheckTemplateStore::writeUserTemplates()
{
    TLMCheckDictionaryList copies;
    // The pictures are turned into bytes in deep copies, so the templates in memory keep their
    // QImage values while the file is written.
    for (const TLMCheckDictionaryRef &checkTemplate : m_userTemplates)
        copies.append(checkTemplate->deepCopy());
    forEachImageElement(copies, [](TLMCheckDictionary &element) {
        const QVariant data = element.value(QStringLiteral("Data"));
        // Bytes that never made an image are kept as they were read.
        if (!data.isValid() || data.typeId() == QMetaType::QByteArray)
            return;
        // A value that is neither bytes nor a QImage, such as a text, gives an empty array and is
        // removed, as is a picture that cannot be encoded.
        const QByteArray png =
            data.typeId() == QMetaType::QImage ? pngData(data.value<QImage>()) : QByteArray();
        if (png.isEmpty())
            element.removeValue(QStringLiteral("Data"));
        else
            element.setValue(QStringLiteral("Data"), png);
    });
    QVariantList templates;
    for (const TLMCheckDictionaryRef &copy : copies)
        templates.append(copy->toVariantMap());
    // The root is built afresh from these two keys, not from the root that was read.
    const QVariantMap root{{QStringLiteral("Version"), qint64(0)}, {templatesKey, templates}};

    const QString path = userTemplatesPath();
    const QByteArray data = QVPropertyListXMLData(root);
    // Synced and renamed into place, so that a crash leaves the old file or the whole new one.
    QVError error;
    // The test for empty data comes first, so a failed conversion to XML never replaces the
    // existing file.
    if (!data.isEmpty() && QVNSFileManagerAdditions::writeDataAtomicallyToPath(data, path, &error))
        return true;
    QVLog(QStringLiteral("Couldn't write user templates to %@."), path);
    errors().addErrorNamed(QStringLiteral("checkTemplateStoreUnableToWriteUserTemplates"),
                           QStringLiteral("%1:  %2").arg(TLMLocalized("File"), path));
    return false;
}
