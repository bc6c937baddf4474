/*
 * Hands out the process's one QApplication, creating it on first need once fonts and platform are
 * settled, and builds resource paths from an environment or built-in directory.
 */
#include "afx/AfxQt.h"
#include "WindowInternal.h"

#include <QApplication>

#include <cstdlib>

QApplication* AfxEnsureApplication()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    AfxInitFonts();
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!std::getenv("QT_QPA_PLATFORM") && !(display && *display) && !(wayland && *wayland))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Static because QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "norvale";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}

std::string afxwin::ResourcePath(const std::string& relative)
{
    const char* env = std::getenv("NORVALE_RES_DIR");
    return std::string(env && *env ? env : NORVALE_RES_DIR) + "/" + relative;
}
