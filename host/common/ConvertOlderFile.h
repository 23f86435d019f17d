// The host's answer to WM_QBX_CONVERT_WD, qbx's and the desktop's: a data
// file of the previous generation converted into a new data file in the
// private temporary folder.
#pragma once

struct CConvertWDRequest;

namespace qbxhost {

// Fills the request's converted path; false, and nothing left behind, when
// the file could not be converted.
bool ConvertOlderFile(CConvertWDRequest& request);

}  // namespace qbxhost
