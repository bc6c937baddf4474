// How the monitor runs its modal dialogs, with a hook for tests: when set, the hook is called
// instead of the dialog's own loop, and its result is the dialog's result.
#pragma once

#include <QDialog>

#include <functional>

class QToolBar;
class QToolButton;

// The program's title: caption of the main window and of its message boxes, tip of the tray.
inline constexpr const char* kVigiloTitle = "Tessaly Server Health Monitor";

int RunVigiloDialog(QDialog& dialog);
void SetVigiloDialogHook(std::function<int(QDialog&)> hook);

// A message box with the program's title as caption (MB_ flags); answered by the layer's
// message box hook in tests.
int VigiloMessage(const QString& text, unsigned type);

// A text button at the end of a tool bar.
QToolButton* AddToolButton(QToolBar* bar, const char* text);
