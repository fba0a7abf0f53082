#include "platform/ui/credential_prompt.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QTimer>

#include <map>
#include <mutex>
#include <cstring>  // glibc's <string.h>, with explicit_bzero

#include "platform/credential_user_name.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"
#include "platform/ui/ui_application.h"
#include "platform/win_error.h"

namespace qm::platform::ui {
namespace {

std::mutex g_mutex;
CredentialPromptHook g_hook;
// target -> last user name, for CREDUI_FLAGS_PERSIST; never a password.
std::map<std::string, std::string> g_persisted;

void WipeString(std::string& text)
{
    explicit_bzero(text.data(), text.capacity());
    text.clear();
}

// A line edit's text into the result without leaving a copy behind in the
// QString temporaries, then the field itself emptied.
std::string TakeText(CEdit& edit)
{
    auto* line = qobject_cast<QLineEdit*>(edit.GetWidget());
    if (line == nullptr)
        return {};
    QString text = line->text();
    QByteArray utf8 = text.toUtf8();
    std::string result(utf8.constData(), static_cast<size_t>(utf8.size()));
    explicit_bzero(utf8.data(), static_cast<size_t>(utf8.size()));
    explicit_bzero(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    line->clear();
    return result;
}

class CredentialDialog : public CDialog {
public:
    CredentialDialog(CWnd* owner, const CredentialPromptRequest& request, CredentialPromptResult& result,
                     std::string initialName)
        : CDialog(0, owner), m_request(request), m_result(result), m_initialName(std::move(initialName))
    {
        std::string caption = request.caption;
        if (caption.empty())
            caption = request.targetName.empty() ? "Enter Credentials" : "Connect to " + request.targetName;
        SetTemplateCaption(caption.c_str());
    }

    CStatic message, userLabel, passwordLabel, error;
    CEdit userName, password;
    CButton save, ok, cancel;

protected:
    bool SmartCard() const { return (m_request.flags & CREDUI_FLAGS_REQUIRE_SMARTCARD) != 0; }

    void CreateControls() override
    {
        const CRect r(0, 0, 200, 24);
        const DWORD child = WS_CHILD | WS_VISIBLE;
        std::string text = m_request.message;
        if (text.empty())
            text = SmartCard() ? "Insert your smart card and enter its PIN." : "Enter your user name and password.";
        message.Create(text.c_str(), child, r, this, kCredentialMessageId);
        CDialogLayout layout(this);
        layout.Add(&message, 0, 0, 1, 2);
        int row = 1;
        if (!SmartCard()) {
            userLabel.Create("&User name:", child, r, this, 0xFFFF);
            userName.Create(child | WS_TABSTOP | WS_BORDER, r, this, kCredentialUserNameId);
            layout.Add(&userLabel, row, 0);
            layout.Add(&userName, row, 1);
            ++row;
        }
        passwordLabel.Create(SmartCard() ? "&PIN:" : "&Password:", child, r, this, 0xFFFF);
        password.Create(child | WS_TABSTOP | WS_BORDER | ES_PASSWORD, r, this, kCredentialPasswordId);
        layout.Add(&passwordLabel, row, 0);
        layout.Add(&password, row, 1);
        ++row;
        if (m_request.flags & CREDUI_FLAGS_SHOW_SAVE_CHECK_BOX) {
            save.Create("&Remember my user name", child | WS_TABSTOP | BS_AUTOCHECKBOX, r, this, kCredentialSaveId);
            layout.Add(&save, row++, 1);
        }
        error.Create("", child, r, this, kCredentialErrorId);
        layout.Add(&error, row++, 0, 1, 2);
        ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
        cancel.Create("Cancel", child | WS_TABSTOP, r, this, IDCANCEL);
        layout.AddButtonRow(row, {&ok, &cancel});
        layout.SetColumnStretch(1, 1);
    }

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (!SmartCard()) {
            userName.SetWindowText(m_initialName.c_str());
            userName.SetLimitText(512);
            if (m_request.flags & CREDUI_FLAGS_KEEP_USERNAME)
                userName.SetReadOnly(TRUE);
        }
        password.SetLimitText(255);
        if (m_request.flags & CREDUI_FLAGS_INCORRECT_PASSWORD)
            error.SetWindowText("The user name or password is incorrect.");
        // The field to type into first: the name unless it is given.
        if (SmartCard() || !m_initialName.empty())
            password.SetFocus();
        else
            userName.SetFocus();
        std::unique_lock lock(g_mutex);
        if (g_hook) {
            CredentialPromptHook hook = g_hook;
            lock.unlock();
            QTimer::singleShot(0, GetWidget(), [this, hook] { hook(*this); });
        }
        return FALSE;
    }

    void OnOK() override
    {
        std::string name;
        if (!SmartCard()) {
            CString typed;
            userName.GetWindowText(typed);
            name.assign(typed.GetString());
            std::string account, domain;
            const bool parses = qm::platform::ParseCredentialUserName(name, account, domain);
            if ((m_request.flags & CREDUI_FLAGS_COMPLETE_USERNAME) && parses && domain.empty() &&
                !m_request.targetName.empty())
                name = m_request.targetName + "\\" + name;
            const bool complete = qm::platform::ParseCredentialUserName(name, account, domain) && !domain.empty();
            WipeString(account);
            WipeString(domain);
            if ((m_request.flags & CREDUI_FLAGS_VALIDATE_USERNAME) && !complete) {
                error.SetWindowText("Enter the user name as DOMAIN\\user or user@domain.");
                userName.SetFocus();
                return;
            }
            if (name.empty()) {
                error.SetWindowText("Enter a user name.");
                userName.SetFocus();
                return;
            }
        }
        m_result.userName = std::move(name);
        m_result.password = TakeText(password);
        m_result.save = (m_request.flags & CREDUI_FLAGS_SHOW_SAVE_CHECK_BOX) && save.GetCheck() == BST_CHECKED;
        EndDialog(IDOK);
    }

    void OnCancel() override
    {
        std::string discarded = TakeText(password);
        WipeString(discarded);
        CDialog::OnCancel();
    }

private:
    const CredentialPromptRequest& m_request;
    CredentialPromptResult& m_result;
    std::string m_initialName;
};

}  // namespace

CredentialPromptResult::~CredentialPromptResult()
{
    Wipe();
}

void CredentialPromptResult::Wipe()
{
    WipeString(userName);
    WipeString(password);
    save = false;
}

DWORD PromptForCredentials(HWND owner, const CredentialPromptRequest& request, CredentialPromptResult& result)
{
    result.Wipe();
    const DWORD persistence = request.flags & (CREDUI_FLAGS_PERSIST | CREDUI_FLAGS_DO_NOT_PERSIST);
    if (persistence == (CREDUI_FLAGS_PERSIST | CREDUI_FLAGS_DO_NOT_PERSIST))
        return ERROR_INVALID_FLAGS;
    const bool smartCard = (request.flags & CREDUI_FLAGS_REQUIRE_SMARTCARD) != 0;
    if (!smartCard && (request.flags & CREDUI_FLAGS_KEEP_USERNAME) && request.userName.empty())
        return ERROR_INVALID_FLAGS;
    EnsureApplication();
    std::string initialName = request.userName;
    {
        std::lock_guard lock(g_mutex);
        if (!g_hook && QGuiApplication::platformName() == "offscreen")
            return ERROR_CANCELLED;
        if (initialName.empty() && (request.flags & CREDUI_FLAGS_PERSIST)) {
            auto kept = g_persisted.find(request.targetName);
            if (kept != g_persisted.end())
                initialName = kept->second;
        }
    }
    CredentialDialog dialog(CWnd::FromHandle(owner), request, result, std::move(initialName));
    if (dialog.DoModal() != IDOK) {
        result.Wipe();
        return ERROR_CANCELLED;
    }
    if (!smartCard && (request.flags & CREDUI_FLAGS_PERSIST)) {
        std::lock_guard lock(g_mutex);
        g_persisted[request.targetName] = result.userName;
    }
    return NO_ERROR;
}

void SetCredentialPromptHook(CredentialPromptHook hook)
{
    std::lock_guard lock(g_mutex);
    g_hook = std::move(hook);
}

void ForgetPersistedCredentialUserNames()
{
    std::lock_guard lock(g_mutex);
    for (auto& [target, name] : g_persisted)
        WipeString(name);
    g_persisted.clear();
}

}  // namespace qm::platform::ui
