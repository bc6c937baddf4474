/*
 * Gives the dialogs one common way to run, show messages and build tool buttons. When a hook is
 * set, RunVigiloDialog calls it instead of the dialog's own event loop, and its return value
 * becomes the dialog's result.
 */
#include "monitorui/VigiloDialogs.h"

#include "afx/AfxWin.h"

#include <QToolBar>
#include <QToolButton>

namespace
{
std::function<int(QDialog&)>& Hook()
{
    static std::function<int(QDialog&)> hook;
    return hook;
}
} // namespace

int RunVigiloDialog(QDialog& dialog)
{
    if (Hook())
        return Hook()(dialog);
    return dialog.exec();
}

void SetVigiloDialogHook(std::function<int(QDialog&)> hook)
{
    Hook() = std::move(hook);
}

int VigiloMessage(const QString& text, unsigned type)
{
    return MessageBoxA(nullptr, text.toUtf8().constData(), kVigiloTitle, type);
}

QToolButton* AddToolButton(QToolBar* bar, const char* text)
{
    auto* button = new QToolButton(bar);
    button->setText(text);
    bar->addWidget(button);
    return button;
}
