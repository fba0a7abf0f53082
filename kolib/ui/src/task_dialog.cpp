// Ko_TaskDialog: the task dialog as a Qt dialog of the UI thread, its
// buttons push buttons, command links or radio buttons.
#include <QtGui/QKeyEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCommandLinkButton>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include "Ko/Shell.h"
#include "platform/win_error.h"
#include "shell_support.h"

namespace {

// The custom entry with this id becomes the default button or the radio button checked at the
// start. With firstCustomId 198 that is the third entry; with 300 there is none.
constexpr int kDefaultId = 200;

// Esc and the close box cancel only when the record allows it.
class TaskDialog : public QDialog {
public:
    using QDialog::QDialog;
    bool cancellable = false;
    // Stays 0 until a button or a permitted cancel sets it; read after exec() returns.
    int chosen = 0;

    void reject() override
    {
        // Returning without the base call keeps the dialog open, since QDialog ends on Esc and the
        // close box through reject().
        if (!cancellable)
            return;
        chosen = IDCANCEL;
        QDialog::reject();
    }
};

}  // namespace

KO_API HRESULT Ko_TaskDialog(HWND owner, const Ko::TaskDialogOptions* options, int* button, int* radio)
{
    // The count bounds the reads of customTexts in the loop below, so it is checked before any
    // text is touched. Further entries come through moreCustomTexts.
    if (!options || options->customCount < 0 || options->customCount > 4)
        return E_INVALIDARG;
    if (!Vu::Shell::HaveWindows())
        return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
    QStringList customs;
    for (int i = 0; i < options->customCount; ++i)
        customs.push_back(Vu::Shell::Text(options->customTexts[i]));
    // Appended after the fixed texts so that the ids run on: with firstCustomId 200 and
    // customCount 4, the first extra text gets id 204.
    customs += Vu::Shell::List(options->moreCustomTexts);

    TaskDialog dialog(Vu::Shell::OwnerWidget(owner));
    dialog.setObjectName("KoTaskDialog");
    dialog.setWindowTitle(Vu::Shell::Text(options->windowTitle));
    dialog.cancellable = options->cancel;
    auto* layout = new QVBoxLayout(&dialog);
    auto* instruction = new QLabel(Vu::Shell::Text(options->mainInstruction));
    QFont larger = instruction->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.25);
    instruction->setFont(larger);
    instruction->setWordWrap(true);
    layout->addWidget(instruction);

    // The row has no parent yet; its buttons become children of the dialog when addLayout attaches
    // it at the end.
    auto* row = new QHBoxLayout;
    // The id is stored before accept() ends the modal loop. The connections copy this lambda,
    // which refers to the dialog on the stack; exec() returns before that goes away.
    const auto end = [&dialog](int id) {
        dialog.chosen = id;
        dialog.accept();
    };
    // Makes the radio buttons exclusive and yields the checked id after exec(). It does not own
    // the buttons; the dialog does, through the layout.
    QButtonGroup radios;
    for (qsizetype i = 0; i < customs.size(); ++i) {
        const int id = options->firstCustomId + static_cast<int>(i);
        QAbstractButton* made;
        // radioButtons wins when commandLinks is set as well.
        if (options->radioButtons) {
            auto* choice = new QRadioButton(customs[i]);
            radios.addButton(choice, id);
            layout->addWidget(choice);
            made = choice;
        } else if (options->commandLinks) {
            auto* link = new QCommandLinkButton(customs[i]);
            link->setDefault(id == kDefaultId);
            layout->addWidget(link);
            made = link;
        } else {
            auto* push = new QPushButton(customs[i]);
            push->setDefault(id == kDefaultId);
            row->addWidget(push);
            made = push;
        }
        made->setProperty("koButtonId", id);
        // A radio button only changes the selection; the dialog is ended by a push button.
        if (!options->radioButtons)
            QObject::connect(made, &QAbstractButton::clicked, &dialog, [end, id] { end(id); });
    }
    if (options->radioButtons && !radios.buttons().isEmpty()) {
        QAbstractButton* initial = radios.button(kDefaultId);
        (initial ? initial : radios.buttons().front())->setChecked(true);
    }

    struct Common {
        bool wanted;
        const char* text;
        int id;
    };
    const Common commons[] = {{options->ok, "OK", IDOK},           {options->yes, "Yes", IDYES},
                              {options->no, "No", IDNO},           {options->retry, "Retry", IDRETRY},
                              {options->cancel, "Cancel", IDCANCEL}, {options->close, "Close", IDCLOSE}};
    // Radio buttons cannot end the dialog, so they do not count here and the OK fallback below
    // still applies.
    bool anyPush = !options->radioButtons && !customs.isEmpty();
    // Custom push buttons stay to the left of the stretch, the common ones go to its right.
    row->addStretch(1);
    for (const Common& common : commons) {
        if (!common.wanted)
            continue;
        anyPush = true;
        auto* push = new QPushButton(QString::fromLatin1(common.text));
        push->setProperty("koButtonId", common.id);
        const int id = common.id;
        QObject::connect(push, &QAbstractButton::clicked, &dialog, [end, id] { end(id); });
        row->addWidget(push);
    }
    // A dialog with no button to press still gets OK, as the system's does.
    if (!anyPush) {
        auto* push = new QPushButton(QStringLiteral("OK"));
        push->setProperty("koButtonId", IDOK);
        QObject::connect(push, &QAbstractButton::clicked, &dialog, [end] { end(IDOK); });
        row->addWidget(push);
    }
    layout->addLayout(row);
    dialog.exec();
    if (button)
        *button = dialog.chosen;
    // Written after a cancel too. checkedId() is -1 when there were no radio buttons, which the
    // caller sees as 0; without radioButtons the caller's variable is left alone.
    if (radio && options->radioButtons)
        *radio = radios.checkedId() == -1 ? 0 : radios.checkedId();
    return S_OK;
}

KO_API HRESULT Ko_DebugControl(UINT, UINT, UINT)
{
    return E_NOTIMPL;
}
