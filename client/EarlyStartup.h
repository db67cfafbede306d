// The start-up work that has to be done before the application object is built, in a fixed order
// rather than by the order in which modules happen to be initialised: bind the host's exports,
// register the late-bound adapters (before any server can load), make the system preferences
// (reading the stored values), then the portal client's start-up (number format, "schema", record
// classes, then the portal library's cache folder), then the cloud preferences' address service and
// main-thread hand-over. The program entry calls it first; tests call it
// to start the same way.
#pragma once

void RunEarlyStartup();
