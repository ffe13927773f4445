// The plugin by which Qt's Wayland plugin before 6.8 finds the program's buffer integration (WaylandFrames.cpp).
#pragma once

#include "app/WaylandBufferIntegration.h"

class TFramesWithoutGlPlugin : public QtWaylandClient::QWaylandClientBufferIntegrationPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ROVERORIRU_BUFFER_INTEGRATION_IID FILE "WaylandFrames.json")
public:
    QtWaylandClient::QWaylandClientBufferIntegration* create(const QString& key, const QStringList& paramList) override;
};
