// The windows of the saving road of new images: the road (the capture
// library's saving of acquired images and the network client's last resort
// for an image nothing took) runs below the pages and asks through its
// interfaces; these answers open the windows in the order the operator
// meets them: the retake reason before the store, then, when neither the
// image database nor the fall bin took an image, the Save-As question with
// its "Discard The Image?" confirmation, and last "Unable To Save Images!!!".
// InstallPages installs them; the tests of the road install them the same way.
#pragma once

namespace qm::pages {

void InstallImageSavingQuestions();
// Puts back the road's defaults, which ask no one.
void UninstallImageSavingQuestions();

}  // namespace qm::pages
