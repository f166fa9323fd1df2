// The options of a new document made from a QIF file: a modal window before the document exists,
// with the date format, the separators, what zero amounts are and where the category, payee and
// memo lines go. Its values come from, and OK keeps them in, the application's preferences; all
// categories and split lines are always taken. The same separator for both is refused, as in the
// import into an account.
#pragma once

#include "interchange/TLMImportFile.h"
#include "platform/QVStringEncoding.h"

#include <QObject>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TLMQIFImport;
class ZARNWindow;

namespace Ui {
class QIFImportAccounts;
}

class TLMQIFImportAccountsController : public QObject
{
    Q_OBJECT
public:
    TLMQIFImportAccountsController();
    ~TLMQIFImportAccountsController() override;

    // Reads the file and fills the window; false, with refusal() saying why, when it cannot.
    [[nodiscard]] bool ImportOptions_InitWithFile(const QString &path, QVStringEncodingNumber encoding);
    const TLMImportFileRefusal &refusal() const { return fileRefusal; }
    void ImportOptions_Populate();
    // 1 after OK, 0 after Cancel or closing the window.
    int ImportOptions_Run();
    void setWindowShownHook(std::function<void()> hook) { windowShownHook = std::move(hook); }
    // Called with every such controller each time its window has come up, for the tests of the
    // commands that make their own controller.
    static void setShownHookForAll(std::function<void(TLMQIFImportAccountsController &)> hook);
    void ImportOptions_OK();
    void ImportOptions_Cancel();
    // Keeps the three field pop-ups on different fields after `sender` changed.
    void ImportOptions_SwapOptions(QComboBox *sender);

    TLMQIFImport *reader() const { return qif.get(); }
    ZARNWindow *importOptions_Window() const { return window; }
    QComboBox *importOptions_DateFormat_Button() const;
    QComboBox *importOptions_DecimalSeparator_ComboBox() const;
    QComboBox *importOptions_ThousandsSeparator_ComboBox() const;
    QRadioButton *importOptions_ZeroAmounts_Deposits_Radio() const;
    QComboBox *importOptions_Categories_Button() const;
    QComboBox *importOptions_Payees_Button() const;
    QComboBox *importOptions_Memos_Button() const;
    QLabel *importOptions_Message_Field() const;
    QPushButton *importOptions_OK_Button() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static int selectedTag(const QComboBox *box);
    static void selectTag(QComboBox *box, int tag);

    std::unique_ptr<Ui::QIFImportAccounts> form;
    ZARNWindow *window = nullptr;
    std::unique_ptr<TLMQIFImport> qif;
    TLMImportFileRefusal fileRefusal;
    std::function<void()> windowShownHook;
    bool running = false;
};
