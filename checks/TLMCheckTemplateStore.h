// The check templates: the user's own (read at launch and written back by the template editor), an
// optional file of custom ones and the program's built-in ones, each list in file order. The store
// is made once per run; when loading fails it is not made at all, so no template is offered.
#pragma once

#include "checks/TLMCheckDictionary.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TLMCheckTemplateStore
{
public:
    // Where the store reads and writes and how it reaches the user; the launch uses standard().
    struct Environment
    {
        QString supportFolder;
        QString applicationTemplatesPath;
        std::function<bool(const QString &path)> isReadable;
        std::function<bool(const QString &from, const QString &to)> renameFile;
        std::function<void(const QString &folder)> revealFolder;
        std::function<void()> quit;
        static Environment standard();
    };

    static const QString userTemplatesFileName;
    static const QString customTemplatesFileName;

    // The one store, made on the first call; null for the rest of the run when loading failed.
    static TLMCheckTemplateStore *sharedCheckTemplateStore();
    // A store loaded from `environment`; null when loading failed, the errors then being in the
    // calling thread's error scope.
    static std::unique_ptr<TLMCheckTemplateStore> load(const Environment &environment);

    // The lists themselves: the editor changes the user list and its templates in place.
    TLMCheckDictionaryList &userTemplates() { return m_userTemplates; }
    const TLMCheckDictionaryList &customTemplates() const { return m_customTemplates; }
    const TLMCheckDictionaryList &applicationTemplates() const { return m_applicationTemplates; }

    // The user's template with that "ID", else the custom one, else the built-in one; null for none.
    TLMCheckDictionaryRef templateWithID(const QString &identifier) const;
    QStringList userTemplateNames() const;

    // Writes the user list atomically as an XML property list, images as PNG; the templates in
    // memory keep their images. False, with an error added, when the file could not be written.
    bool writeUserTemplates();

    // Every Image element's "Data" that makes an image becomes that image, in place.
    static void convertImageDataInTemplatesToImages(const TLMCheckDictionaryList &templates);

private:
    explicit TLMCheckTemplateStore(const Environment &environment) : m_environment(environment) {}
    bool initTemplates();
    bool initUserTemplates();
    bool initCustomTemplates();
    bool initApplicationTemplates();
    // Moves a damaged user file aside in its folder, so that the user keeps it; false when it stays.
    bool setDamagedUserFileAside(const QString &path);
    QString userTemplatesPath() const;

    Environment m_environment;
    TLMCheckDictionaryList m_userTemplates;
    TLMCheckDictionaryList m_customTemplates;
    TLMCheckDictionaryList m_applicationTemplates;
};
