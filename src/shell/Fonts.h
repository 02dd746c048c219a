#pragma once

// The font names the windows and printouts use ("굴림", "굴림체", "돋움체", "Times New Roman",
// "Arial", ...) are mapped to the installed Nanum fonts. Once, at start-up.
void InstallFontSubstitutions();
