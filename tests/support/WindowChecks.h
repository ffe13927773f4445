// Checks shared by the window suites: closing a window and finding it released.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include "MainfrmProbe.h"
#include "about/UnitFormAbout.h"

// Closes a shown window through Exit in the menu or through its close box, possibly from inside a modal loop,
// and expects it hidden at once and released, with no About dialog left, once the deferred deletions have run.
inline void CloseAndExpectReleased(QPointer<TMainfrmProbe>& w, bool viaMenu)
{
    ASSERT_FALSE(w.isNull());
    if (viaMenu)
        w->NExit->trigger();
    else
        w->close();
    EXPECT_FALSE(w->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(Mainfrm, nullptr);
    EXPECT_EQ(FormAbout, nullptr);
}
