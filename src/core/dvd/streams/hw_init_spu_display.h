// The sub-picture plane through the output configuration, for the
// sub-picture control's files.
#pragma once

// Shows the sub-picture unless the engine already shows one.
void ShowUnlessShown();
void HideSubpicture();
