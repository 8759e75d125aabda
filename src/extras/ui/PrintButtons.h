#pragma once

#include "common/ScopedSwap.h"
#include "common/AppContext.h"
#include "common/PrintCanvas.h"

#include <QString>

#include <functional>
#include <optional>

class QBoxLayout;
class QPushButton;
class QWidget;

// The office papers print as the slips do: to the default printer (a PDF offered when
// there is none), in a preview window, or straight into a PDF file.
namespace PrintButtons {

enum class Way { Printer, Preview, Pdf };

// What to print, made when a button is pressed; nullopt prints nothing.
struct Job
{
    PrintLayout layout;
    PaperFormat paper;
    QString documentName;
};
using MakeJob = std::function<std::optional<Job>()>;

bool send(AppContext ctx, QWidget* parent, Way way, const Job& job);

// Adds "预览" and "存为PDF" beside `print` (which prints to the printer) in `row`.
void wire(AppContext ctx, QWidget* parent, QBoxLayout* row, QPushButton* print, MakeJob make);

// Where every job goes instead (tests and the gallery), until destroyed.
using Output = std::function<bool(Way way, const Job& job)>;
class ScopedOutput : public ScopedSwap<Output>
{
public:
    explicit ScopedOutput(Output output);
};

} // namespace PrintButtons
