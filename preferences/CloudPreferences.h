// The cloud copy of the preferences, as the portal session and the quit command reach it.
// SavePreferencesToCloud writes the cloud profile of the preferences and uploads it when the user is
// signed in and cloud preferences are on. Until the cloud copy is built, the call runs the routine
// installed here and otherwise does nothing.
#pragma once

#include <functional>

void SavePreferencesToCloud();
// An empty function restores doing nothing.
void SetSavePreferencesToCloudRoutine(std::function<void()> routine);
