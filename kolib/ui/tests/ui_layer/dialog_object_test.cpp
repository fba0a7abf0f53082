// The frame of the library's dialog objects and the factory: a dialog made
// by identifier answers only its own interface (and IUnknown, weak
// references, its identity), runs through its interface and goes with its
// last reference.
#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>

#include "Ko/DialogObjects.h"
#include "Ko/Error.h"
#include "Ko/Object.h"
#include "dialog_object.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "testsupport/mouse_events.h"

namespace dialog_object_test {

// An interface with its own identifier on top of IDialog. The factory and QueryInterface must tell
// the two apart, although one derives from the other.
struct ITestDialog : Ko::Dialogs::IDialog {
    static constexpr GUID IID = {0x1A2B3C4D, 0x0001, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};
    using BaseInterface = Ko::Dialogs::IDialog;
    virtual int Value() = 0;

protected:
    // Protected, so the object cannot be deleted through the interface. It ends only through
    // Release.
    ~ITestDialog() = default;
};

// Lives outside the dialog because it is read after the object is gone. The test resets it before
// creating one.
bool destroyed = false;

// Supplies only the dialog's content and Value. Reference counting and QueryInterface come from
// the DialogObject base, which is given the class and the one interface it answers to.
class TestDialog final : public Vu::Dialogs::DialogObject<TestDialog, ITestDialog> {
public:
    ~TestDialog() override { destroyed = true; }
    int Value() override { return 42; }
    void CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND) override
    {
        // A style of 0 selects a popup with a caption. Any other style is used as passed.
        out = Ko::DialogTemplate(u"Test", (style ? style : WS_POPUP | WS_CAPTION) | DS_SETFONT, 0, nullptr, 0, 0, 120,
                                 50);
        out.AddControl(u"Button", u"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 63, 30, 50, 14, IDOK);
    }
    bool OnInitDialog() override
    {
        const HWND self = window;
        // A timer of 0 ms fires once an event loop runs, so the click comes after OnInitDialog has
        // returned. The handle is captured, not the object, and looked up again: if the window is
        // gone, nothing happens.
        QTimer::singleShot(0, [self] {
            CWnd* ok = CWnd::FromHandle(self) ? CWnd::FromHandle(self)->GetDlgItem(IDOK) : nullptr;
            if (ok) {
                CRect r;
                ok->GetClientRect(r);
                qm::test::Click(*ok, r.CenterPoint());
            }
        });
        return true;
    }
};

// Pairs an identifier with the function that makes its dialog. The number of entries is passed
// separately to CreateDialogOf.
const Vu::Dialogs::DialogKind kKinds[] = {{ITestDialog::IID, &Vu::Dialogs::Make<TestDialog>}};

TEST(DialogObject, TheFactoryKnowsNoOtherIdentifiers)
{
    // Starts non-null, so the null found afterwards proves that a failing call clears it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(Ko_CreateDialog(&Ko::Dialogs::IDialog::IID, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Ko::Error()->GetCode(), E_NOINTERFACE);
    const GUID zero{};
    EXPECT_EQ(Ko_CreateDialog(&zero, &out), E_NOINTERFACE);
    EXPECT_EQ(Ko_CreateDialog(&zero, nullptr), E_INVALIDARG);
    EXPECT_EQ(Ko_CreateDialog(nullptr, &out), E_INVALIDARG);
    // The base interface is not accepted either, even though the table holds a dialog derived from
    // it.
    EXPECT_EQ(Vu::Dialogs::CreateDialogOf(kKinds, 1, &Ko::Dialogs::IDialog::IID, &out), E_NOINTERFACE);
}

TEST(DialogObject, AnswersItsOwnInterfaceOnlyAndRunsThroughIt)
{
    qm::platform::ui::EnsureApplication();
    destroyed = false;
    void* out = nullptr;
    // The caller receives one reference, the one released at the end of the test.
    ASSERT_EQ(Vu::Dialogs::CreateDialogOf(kKinds, 1, &ITestDialog::IID, &out), S_OK);
    auto* dialog = static_cast<ITestDialog*>(out);
    EXPECT_EQ(dialog->Value(), 42);

    void* asked = reinterpret_cast<void*>(1);
    EXPECT_EQ(dialog->QueryInterface(Ko::Dialogs::IDialog::IID, &asked), E_NOINTERFACE);
    EXPECT_EQ(asked, nullptr);
    EXPECT_EQ(Ko::Error()->GetCode(), E_NOINTERFACE);
    ASSERT_EQ(dialog->QueryInterface(ITestDialog::IID, &asked), S_OK);
    EXPECT_EQ(asked, out);
    // The successful query took a second reference, so this returns to 1.
    EXPECT_EQ(dialog->Release(), 1u);
    // The identity comes without a reference.
    void* identity = nullptr;
    ASSERT_EQ(dialog->QueryInterface(Ko::ObjectIdentityId, &identity), S_OK);
    EXPECT_NE(identity, nullptr);
    // Going from 1 to 2 shows that the identity query added nothing. The identity pointer must
    // therefore not be released.
    EXPECT_EQ(dialog->AddRef(), 2u);
    EXPECT_EQ(dialog->Release(), 1u);
    IUnknown* weak = nullptr;
    ASSERT_EQ(dialog->QueryInterface(Ko::IWeakReference::IID, reinterpret_cast<void**>(&weak)), S_OK);

    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, "", "Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    // The click started in OnInitDialog ends this run with IDOK, which is 1.
    EXPECT_EQ(dialog->ShowModal(owner.GetSafeHwnd()), 1);
    owner.DestroyWindow();

    EXPECT_FALSE(destroyed);
    // The count reaches 0 while the weak reference is still held, so that one does not keep the
    // dialog alive. It has its own lifetime and is released afterwards.
    EXPECT_EQ(dialog->Release(), 0u);
    EXPECT_TRUE(destroyed);
    weak->Release();
}

}  // namespace dialog_object_test
