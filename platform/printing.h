#pragma once
// Printing windows as pages: each page is a widget rendered as it is shown,
// scaled to fit the paper and turned to landscape when it is wider than tall.
// Jobs go to the system's default printer; while a PDF target is set (tests
// and scripts, or the environment variable VRK_PRINT_TO_PDF) they go to that
// PDF file instead, through the same page code.
#include <QString>
#include <memory>

class QPrinter;
class QPainter;
class QWidget;

namespace platform::printing {

// The PDF file every job writes instead of printing; "" prints. Preset from
// VRK_PRINT_TO_PDF.
QString pdf_target();
void set_pdf_target(const QString& path);

// The system's default printer, "" when the machine has none.
QString default_printer_name();

// One print job; its pages are printed in order and the job is sent when it
// ends (finish, or the destructor).
class Job {
public:
    explicit Job(const QString& document_name);
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Renders the widget and its children on a page of its own. False, with
    // error() set, when there is no printer or the page could not be printed.
    bool print_page(QWidget* page);
    // Ends the job; false when it or an earlier page failed.
    bool finish();
    int pages() const { return pages_; }
    // "" or why the job failed.
    QString error() const { return error_; }
    bool failed() const { return !error_.isEmpty(); }

private:
    bool begin(QWidget* first_page);
    QString name_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    int pages_ = 0;
    bool finished_ = false;
    QString error_;
};

// The texts of the job's failures.
extern const QString kNoPrinterText;
extern const QString kPrintFailedText;

} // namespace platform::printing
