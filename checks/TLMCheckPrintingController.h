// A print of checks from start to end: the chooser picks and numbers the checks, the print panel
// prints them with the check controls beside its preview, and only once the user says they came
// out right are the numbers, the printed state and the next check number stored. When a sheet came
// out wrong the user names the first bad check; the checks before it are stored and the rest are
// offered again, numbered from that check on.
#pragma once

#include <QList>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class TLMAccountEntry;
class TLMAccountsDocument;
class TLMCheckChooserController;
class TLMCheckChooserEntry;
class TLMCheckPrintingAccessoryViewController;
class TLMCheckPrintingTryAgainController;
class ZARNPrintOperation;
class ZARNPrintPanel;

class TLMCheckPrintingController : public QObject
{
    Q_OBJECT

public:
    using Entries = QList<std::shared_ptr<TLMAccountEntry>>;
    using Rows = QList<std::shared_ptr<TLMCheckChooserEntry>>;
    enum class PrintResult { printed, cancelled };

    static TLMCheckPrintingController &sharedCheckPrintingController();

    // List mode: the look-back and show settings apply and nothing is ticked.
    void runWithEntries(const Entries &entries);
    // Explicit mode: every entry listed and ticked; saving is held around the run.
    void runWithSelectedEntries(const Entries &entries);

    // Told after entries were stored, so that the registers show them.
    void setEntriesChangedHandler(std::function<void()> handler) { entriesChanged = std::move(handler); }
    // The window errors and questions show over; none: modal to the whole program.
    void setWindow(QObject *window) { m_window = window; }

    // How each modal step runs; tests script them. Null goes back to the real window.
    using ChooserRunner = std::function<Rows(TLMCheckChooserController &)>;
    using PrintRunner = std::function<PrintResult(ZARNPrintOperation &, ZARNPrintPanel &)>;
    using TryAgainRunner = std::function<std::optional<int64_t>(TLMCheckPrintingTryAgainController &)>;
    static void setChooserRunner(ChooserRunner runner);
    static void setPrintRunner(PrintRunner runner);
    static void setTryAgainRunner(TryAgainRunner runner);
    // The accessory the panel carries; the shared one unless given (not owned).
    void setAccessory(TLMCheckPrintingAccessoryViewController *accessory) { m_accessory = accessory; }

private:
    void run(const Entries &entries);
    TLMCheckPrintingAccessoryViewController &accessory() const;

    std::function<void()> entriesChanged;
    QObject *m_window = nullptr;
    TLMCheckPrintingAccessoryViewController *m_accessory = nullptr;
};

// The document the entries are kept in, or null.
TLMAccountsDocument *TLMCheckPrintingDocumentOf(const TLMAccountEntry &entry);
