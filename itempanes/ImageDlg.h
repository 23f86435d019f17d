// The six adjustment dialogs of the image view: brightness and contrast,
// colour intensity, quality, resize, borders and canvas size. Each shows
// its result live in the view while the user changes its values (a preview
// that leaves the history alone), records one history state when it ends
// with OK, restores the picture when cancelled, and keeps its values in the
// registry store ("...\Image"). The value rules are pure functions, so that
// they can be checked apart from the controls. User-interface thread only.
#pragma once

#include "widgetkit/FixPosDialog.h"
#include "wintools/DIB.h"

#include <memory>
#include <string>

class CImageView;

namespace imagedlg {

constexpr int kMaxValidSize = 32767;   // MAX_VALID_SIZE

// The borders after the rules: each 1 to 32767; in the reduce and crop modes
// no pair may eat the picture; symmetric makes all four the smallest.
struct Borders {
    int top = 10, bottom = 10, left = 10, right = 10;
};
Borders ApplyBorderRules(Borders b, int width, int height, int sizeMode, bool symmetric);

// The canvas margins the new size gives (left + right = new width - W, top +
// bottom = new height - H), centred or keeping a margin that still fits.
struct Margins {
    int top = 0, bottom = 0, left = 0, right = 0;
};
Margins MarginsFromSize(Margins m, int newWidth, int newHeight, int width, int height, bool centreH, bool centreV);
// A typed margin: limited, never cutting the whole side; the opposite one
// takes the rest. side: 0 top, 1 bottom, 2 left, 3 right.
Margins MarginTyped(Margins m, int side, int value, int newWidth, int newHeight, int width, int height);

// The resize dialog's sizes: a new width typed, a width percent typed
// (the percent may be corrected), keep proportion switched on.
struct ResizeValues {
    int width = 0, height = 0, widthPercent = 100, heightPercent = 100;
};
ResizeValues WidthTyped(ResizeValues v, int typed, int W, int H, bool keep);
ResizeValues HeightTyped(ResizeValues v, int typed, int W, int H, bool keep);
ResizeValues WidthPercentTyped(ResizeValues v, int percent, int W, int H, bool keep);
ResizeValues HeightPercentTyped(ResizeValues v, int percent, int W, int H, bool keep);
ResizeValues KeepProportionOn(ResizeValues v, int W, int H);

}  // namespace imagedlg

class CImageDlg : public CFixPosDialog {
public:
    static constexpr UINT kHelpId = 57670;

    CImageDlg(UINT templateId, CImageView& view, int operation);
    ~CImageDlg() override;

    HRESULT PrepareInitialBitmap();
    // A preview (final off) or the final change; the HRESULT of a failure.
    virtual HRESULT ApplyChanges(bool final);
    // The registry key of the values.
    static std::string GetRegistryKey();
    int GetOperation() const { return m_nOperation; }
    CImageView& GetView() { return *m_pImageWnd; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    virtual void InitControls() = 0;
    virtual void LoadSettings() = 0;
    virtual void SaveSettings() = 0;
    // Reads the controls into the values.
    virtual void ReadControls() = 0;
    // Whether the values equal the last applied ones; then remembers them.
    virtual bool SameAsApplied() = 0;
    virtual void RememberApplied() = 0;
    // The dialog's change on the view's main picture.
    virtual HRESULT ApplyTo(CDIBitmap& picture, bool final) = 0;
    // After the final change: re-encode (all but the quality dialog).
    virtual bool ReencodesOnFinal() const { return true; }
    // The common frame of a control's change: preview, and end with Cancel
    // on failure.
    void Preview();
    bool IsUpdating() const { return m_nUpdateCounter > 0; }
    int GetInt(UINT id) const;
    void SetInt(UINT id, int value);
    bool GetCheck(UINT id) const;
    void SetCheck(UINT id, bool on);
    class CSliderCtrl* Slider(UINT id) const;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    int m_nUpdateCounter = 1;
    std::unique_ptr<CDIBitmap> m_pInitialBitmap;
    CSize m_originalSize{0, 0};
    CImageView* m_pImageWnd = nullptr;
    int m_nOperation = 0;
};

class CBrightnessContrastDlg : public CImageDlg {
public:
    static constexpr UINT kTemplate = 670;
    static constexpr UINT kBrightnessSlider = 256, kBrightnessEdit = 255, kContrastSlider = 279, kContrastEdit = 278;
    explicit CBrightnessContrastDlg(CImageView& view);
    void SetValues(int brightness, int contrast);
    int m_nBrightness = 0, m_nContrast = 0;

protected:
    void InitControls() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void ReadControls() override;
    bool SameAsApplied() override;
    void RememberApplied() override;
    HRESULT ApplyTo(CDIBitmap& picture, bool final) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int m_nAppliedBrightness = 0, m_nAppliedContrast = 0;
    bool m_bApplied = false;
};

class CAdjustRGBDlg : public CImageDlg {
public:
    static constexpr UINT kTemplate = 675;
    static constexpr UINT kRedSlider = 390, kRedEdit = 389, kGreenSlider = 323, kGreenEdit = 322, kBlueSlider = 251,
                          kBlueEdit = 250, kDefault = 290;
    explicit CAdjustRGBDlg(CImageView& view);
    // Slider positions: the intensities negated.
    int m_nRed = 0, m_nGreen = 0, m_nBlue = 0;

protected:
    void InitControls() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void ReadControls() override;
    bool SameAsApplied() override;
    void RememberApplied() override;
    HRESULT ApplyTo(CDIBitmap& picture, bool final) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int m_applied[3] = {0, 0, 0};
    bool m_bApplied = false;
};

class CImageQualityDlg : public CImageDlg {
public:
    static constexpr UINT kTemplate = 672;
    static constexpr UINT kSlider = 383, kEdit = 382, kSizeText = 341;
    explicit CImageQualityDlg(CImageView& view);
    int m_nQuality = 100;

protected:
    void InitControls() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void ReadControls() override;
    bool SameAsApplied() override;
    void RememberApplied() override;
    HRESULT ApplyTo(CDIBitmap& picture, bool final) override;
    bool ReencodesOnFinal() const override { return false; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowSize();
    int m_nAppliedQuality = 100;
    bool m_bApplied = false;
};

class CResizeImageDlg : public CImageDlg {
public:
    static constexpr UINT kTemplate = 671;
    static constexpr UINT kCurrentWidth = 344, kNewWidth = 455, kWidthPercent = 456, kWidthSlider = 458;
    static constexpr UINT kCurrentHeight = 343, kNewHeight = 332, kHeightPercent = 333, kHeightSlider = 334;
    static constexpr UINT kKeepProportion = 345;
    explicit CResizeImageDlg(CImageView& view);
    imagedlg::ResizeValues m_Values;
    bool m_bKeepProportion = true;

protected:
    void InitControls() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void ReadControls() override;
    bool SameAsApplied() override;
    void RememberApplied() override {}
    HRESULT ApplyTo(CDIBitmap& picture, bool final) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowValues();
};

class CAddBordersDlg : public CImageDlg {
public:
    static constexpr UINT kTemplate = 673;
    static constexpr UINT kTop = 450, kLeft = 348, kRight = 397, kBottom = 253;
    static constexpr UINT kGrow = 325, kReduce = 396, kCrop = 281, kSymmetric = 425;
    explicit CAddBordersDlg(CImageView& view);
    imagedlg::Borders m_Borders;
    bool m_bSymmetric = true;
    int m_nColorIndex = 15;
    int m_nSizeMode = 0;

protected:
    void InitControls() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void ReadControls() override;
    bool SameAsApplied() override;
    void RememberApplied() override;
    HRESULT ApplyTo(CDIBitmap& picture, bool final) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void WriteControls();
    imagedlg::Borders m_Applied{-1, -1, -1, -1};
    int m_nAppliedColor = -1;
    int m_nAppliedMode = -1;
};

class CCanvasSizeDlg : public CImageDlg {
public:
    static constexpr UINT kTemplate = 674;
    static constexpr UINT kNewWidth = 455, kNewHeight = 332, kCurrentWidth = 284, kCurrentHeight = 283;
    static constexpr UINT kCentreH = 264, kCentreV = 265;
    static constexpr UINT kTop = 450, kBottom = 253, kLeft = 348, kRight = 397;
    explicit CCanvasSizeDlg(CImageView& view);
    int m_nNewWidth = 0, m_nNewHeight = 0;
    bool m_bCentreH = true, m_bCentreV = true;
    imagedlg::Margins m_Margins;

protected:
    void InitControls() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void ReadControls() override;
    bool SameAsApplied() override;
    void RememberApplied() override;
    HRESULT ApplyTo(CDIBitmap& picture, bool final) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void WriteControls();
    void EnableMargins();
    int m_nAppliedWidth = -1, m_nAppliedHeight = -1;
    imagedlg::Margins m_Applied{-1, -1, -1, -1};
};
