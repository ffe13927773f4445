// How a screen reader sees the platform's own controls: a check-list box as a list with one item a line
// (platform/ListAccessible.h), the colour picker named by its label, a link label as a link that can be pressed,
// an edit field as text that answers every request for its characters, words, sentences and lines
// (platform/EditAccessible.h), the status line as a status bar that speaks (platform/StatusLine.h).
#pragma once

// Registers the accessible interfaces of the platform's controls; later calls change nothing.
void InstallPlatformAccessibility();
