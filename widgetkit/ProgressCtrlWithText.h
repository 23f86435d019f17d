// A progress bar with a caption written across it, centred: over the filled
// part in the highlight-text colour, over the rest in the button-text
// colour. User-interface thread.
#pragma once

#include "platform/ui/controls.h"

#include <functional>
#include <string>

class CProgressCtrlWithText : public CProgressCtrl {
public:
    // Stores the caption; a window that exists is drawn again at once.
    void SetCaption(const std::string& caption);
    const std::string& GetCaption() const { return m_csCaption; }

    // The caption as it fits in the width (the client width less 10 pixels):
    // cut and ending in "..." when it is wider; measure gives a text's width.
    static std::string FitCaption(const std::string& caption, int width,
                                  const std::function<int(const std::string&)>& measure);
    // Where the filled part ends: left + width * (position - lower) / (upper
    // - lower); with an empty range nothing is filled.
    static int SplitPosition(int left, int width, int position, int lower, int upper);

protected:
    void OnPaint() override;

private:
    std::string m_csCaption;
};
