// The application object: start-up, the main form, the message loop and the modal message box.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

constexpr int MB_OK = 0x00000000;
constexpr int MB_ICONINFORMATION = 0x00000040;
constexpr int IDOK = 1;

using TMessageBoxHandler = std::function<int(const QString& text, const QString& caption, int flags)>;

// Settings of the connection to the display, the program's own like those Initialize makes; call before the
// toolkit's application is created.
void PrepareDisplayConnection();

// True when the toolkit talks to a Wayland compositor, through any of its Wayland plugins (wayland, wayland-egl).
bool OnWayland();

// True when a fixed-size dialog is to be shown without the toolkit's frame and to draw its own title bar with a
// close button alone; decided by Initialize.
bool FixedDialogsDrawTheirTitleBar();

// Runs launch with the environment as the user gave it: the settings the program made for the toolkit, for
// itself alone, are taken out, so that a program started from launch does not inherit them. They stay out for
// a few seconds afterwards, since the toolkit may start the program only once the compositor has answered.
void WithUserEnvironment(const std::function<void()>& launch);

class TApplication {
public:
    // Needs the toolkit's application to exist already.
    void Initialize();
    QString HelpFile;

    // Creates a form; the first one created becomes the main form, whose closing ends Run.
    template <class TForm>
    void CreateForm(TForm*& reference)
    {
        reference = new TForm();
        if (!FMainForm)
            FMainForm = reference;
    }
    // Shows the main form and runs the message loop until it closes.
    int Run();

    // A modal box showing text as plain text, never as markup, with the caption as its title and one OK
    // button; the icon follows flags. Returns when the user closes it.
    int MessageBox(const QString& text, const QString& caption, int flags);
    // Replaces the box; an empty handler restores the real one. Returns the previous handler.
    TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler);

private:
    QWidget* FMainForm = nullptr;
    TMessageBoxHandler FHandler;
};

extern TApplication* const Application;
