// The layout dialog: one environment's layout type (normal page, labels or
// columns), margins, label or column geometry, the rules for several items
// on a page, three colour options and the name. A label sheet picked from
// the stock list fills the geometry. Values that cannot be printed on the
// page (its size set by the caller) are said at once in the picture and,
// on the first change that makes them so, in a stop box; OK takes them
// anyway. Lengths are inches, or centimetres when the locale measures in
// metric units (LC_MEASUREMENT). User-interface thread only.
#pragma once

#include "platform/ui/bcgp.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

#include <string>

class CMarginsDlg;
class CPrinterEnvironment;

// The dialog's picture: the sheet at the page's proportions with its
// margins and the label or column cells, or the text the dialog shows.
class CLayoutPicture : public CWnd {
public:
    const char* GetWindowClassName() const override { return "QbxLayoutPicture"; }
    CMarginsDlg* m_pDialog = nullptr;

protected:
    void OnPaint() override;
};

class CMarginsDlg : public CBCGPDialog {
public:
    static constexpr UINT kTemplateId = 300;
    static constexpr UINT kNormalId = 301;
    static constexpr UINT kLabelsId = 302;
    static constexpr UINT kColumnsId = 303;
    static constexpr UINT kColorsAsBlackId = 304;
    static constexpr UINT kWhiteBackgroundId = 305;
    static constexpr UINT kLeftId = 307;
    static constexpr UINT kRightId = 309;
    static constexpr UINT kVPitchId = 311;
    static constexpr UINT kTopId = 313;
    static constexpr UINT kBottomId = 315;
    static constexpr UINT kHPitchId = 317;
    static constexpr UINT kNameId = 319;
    static constexpr UINT kHeightId = 321;
    static constexpr UINT kAcrossId = 323;
    static constexpr UINT kAcrossSpinId = 324;
    static constexpr UINT kWidthId = 326;
    static constexpr UINT kDownId = 328;
    static constexpr UINT kDownSpinId = 329;
    static constexpr UINT kAllowMultipleId = 331;
    static constexpr UINT kResistSplittingId = 332;
    static constexpr UINT kSpacingId = 334;
    static constexpr UINT kExpandId = 336;
    static constexpr UINT kStockId = 337;
    static constexpr UINT kPictureId = 340;
    static constexpr UINT kTextBackgroundId = 341;
    static constexpr UINT kGutterId = 342;
    static constexpr UINT kHelpId = 57670;

    CMarginsDlg(CPrinterEnvironment* environment, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;

    void OnMultipleItems();
    void OnLayoutType();
    void OnSelectStock();
    // A change in one of the length or count edits.
    void OnEditChange(UINT id);
    // Reads the controls, checks the values against the page and shows the
    // result in the picture; whether they can be printed.
    bool CheckAndDraw();
    bool IsMetric() const { return m_bMetric; }
    bool AreValuesValid() const { return m_bValuesValid; }
    // The text the picture shows: empty while the values fit.
    const std::string& GetPictureText() const { return m_PictureText; }

    // Inches, set by the print dialog before the dialog opens.
    float m_fPageHeight = 11.0f;
    float m_fPageWidth = 8.5f;

    float m_fBottom, m_fLeft, m_fRight, m_fTop;
    float m_fGutter;
    float m_fVPitch, m_fHPitch, m_fHeight, m_fWidth;
    int m_nAcross, m_nDown;
    int m_bAllowMultiple, m_bResistSplitting;
    float m_fExpand, m_fSpacing;
    std::string m_Name;
    int m_bColorsAsBlack, m_bWhiteBackground, m_bTextBackground;
    int m_nLayoutType;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    friend class CLayoutPicture;
    void Show(UINT id, bool show);
    void Enable(UINT id, bool enable);
    void ShowPictureText(const std::string& text);

    CPrinterEnvironment* m_pi;
    bool m_bMetric = false;
    bool m_bValuesValid = true;
    std::string m_PictureText;
    CComboBox m_StockList;
    CSpinButtonCtrl m_AcrossSpin;
    CSpinButtonCtrl m_DownSpin;
    CLayoutPicture m_Picture;
};
