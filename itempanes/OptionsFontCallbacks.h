// COptionsFontCallbacks: what an item window answers its pooled editor: the
// default text font is the options' note font. User-interface thread only.
#pragma once

#include "itempanes/QBTer.h"

class CQBX;

class COptionsFontCallbacks : public CQBTerCallbacks {
public:
    // Fills the font from the document's options; false (the font was not
    // taken from the caret) in every case.
    bool GetDefaultTextFont(LOGFONT* font) override;
    CQBX* m_pQBX = nullptr;
};
