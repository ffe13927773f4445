// The real modal box and message loop, on the toolkit's application object.
#include "platform/Application.h"

#include <QApplication>
#include <QMessageBox>

namespace {
TApplication TheApplication;
}

TApplication* const Application = &TheApplication;

void PrepareDisplayConnection()
{
    // Our updates to the screen are small and frequent (a disk moving); on X11, shared-memory images would
    // cost a round trip to the server before each one, so they go over the connection itself.
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

void TApplication::Initialize()
{
    QApplication::setApplicationName(QStringLiteral("RoverOriru"));
    // The main form is released when it closes; the loop ends with it.
    QApplication::setQuitOnLastWindowClosed(true);
}

int TApplication::Run()
{
    if (!FMainForm)
        return 0;
    FMainForm->show();
    const int result = QApplication::exec();
    // A main form released at its closing is deleted after the loop has ended.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

int TApplication::MessageBox(const QString& text, const QString& caption, int flags)
{
    if (FHandler)
        return FHandler(text, caption, flags);
    QMessageBox box(QApplication::activeWindow() ? QApplication::activeWindow() : FMainForm);
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon((flags & MB_ICONINFORMATION) ? QMessageBox::Information : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return IDOK;
}

TMessageBoxHandler TApplication::SetMessageBoxHandler(TMessageBoxHandler handler)
{
    TMessageBoxHandler previous = std::move(FHandler);
    FHandler = std::move(handler);
    return previous;
}
