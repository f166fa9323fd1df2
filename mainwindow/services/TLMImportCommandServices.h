// The window's five import commands, which the import work installs on the window controller.
// Each takes a file path, or a null text to ask for a file first, and imports into the current
// account through the import options and the preview, keeping the document from saving while it
// works. While none is installed the registers offer no drop for files, so that a dropped
// statement never does nothing.
#pragma once

#include <QString>

class TLMImportCommandServices
{
public:
    virtual ~TLMImportCommandServices() = default;
    virtual void QIFImport(const QString &path) = 0;
    virtual void OFXImport(const QString &path) = 0;
    // A .txt or .tsv file is read as tab-separated, any other as comma-separated.
    virtual void TextImport(const QString &path) = 0;
    virtual void QEMImport(const QString &path) = 0;
    virtual void QuickenImport(const QString &path) = 0;
    // Whether the command of the Import menu's tag (1 QIF, 2 text, 3 OFX, 4 Quicken Essentials,
    // 5 Quicken) can run yet; its menu item and its files' drops are off while it cannot.
    virtual bool importsKind(int tag) const
    {
        Q_UNUSED(tag);
        return true;
    }
};
