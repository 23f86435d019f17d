// CDIBitmap: the program's in-memory picture, a device-independent bitmap
// (a header, its colour table and masks, then the pixel rows, bottom-up and
// padded to 32 bits), with BMP reading and writing, the clipboard, drawing
// on a DC, single pixels and the editing operations of the image windows.
// One thread at a time per bitmap.
//
// Coordinates: rectangles and points given to Copy, Crop, Draw, BitBlt,
// SetToClipboard and the editing operations count rows from the top, as the
// picture is seen; GetPixelColor and SetPixelColor count memory rows (row 0
// is the first row of the bits, the bottom one); StretchBlt hands its source
// rectangle to the DC as it is.
//
// Failed preconditions are asserted (_brassert_) and the code goes on; where
// going on would reach outside the picture, the operation does nothing (or
// reports failure) instead. Reading failures return false or 0 and leave the
// bitmap empty. Operations that build new rows build them whole before they
// replace the picture: a failure leaves the old picture in place.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/mfcfile/afxfile.h"
#include "platform/storage/storage.h"
#include "platform/wintypes/geometry.h"

#include <cstddef>

class CDIBitmap {
public:
    static constexpr int MIN_BRIGHTNESS = -255;
    static constexpr int MAX_BRIGHTNESS = 255;
    static constexpr int MIN_CONTRAST = -100;
    static constexpr int MAX_CONTRAST = 100;

    enum eRotate { eRotate90 = 90, eRotate180 = 180, eRotate270 = 270 };

    CDIBitmap() = default;
    // A Copy of the rectangle of the source.
    CDIBitmap(const CDIBitmap& SrcBmp, const CRect& SrcRect);
    // Detaches an attached block (leaving it to its owner), frees owned ones.
    virtual ~CDIBitmap();

    // ---- Life and ownership ---------------------------------------------

    // A new picture: a 40-byte header (width, height, 1 plane, the bit
    // count, BI_RGB, every other field 0), for bit counts up to 8 a colour
    // table of 2^bit count entries, all zero, and rows of zero bytes. False
    // (and empty) for a width or height below 1, a bit count outside 1 to
    // 32, rows beyond 2^31 bytes, or when memory fails.
    bool Create(int width, int height, int bitCount);
    // A copy of a packed bitmap: the header with its colour table and masks
    // (GetInfoLength bytes) and the rows behind them. False (and empty) for a
    // null pointer (asserted "pBI != NULL"), a header that Attach refuses, or
    // when memory fails.
    bool Create(const BITMAPINFOHEADER* pBI);
    // Becomes a copy of the other bitmap (empty when it is empty).
    // E_OUTOFMEMORY (asserted "MemTmp.m_pPtr") when the copy cannot be made:
    // this bitmap is then empty.
    HRESULT CopyFrom(const CDIBitmap& other);
    // This bitmap must be empty ("!IsValid()"); becomes a copy of the
    // rectangle of the source. Stays empty when the rectangle is empty or not
    // inside the source (asserted), or when memory fails.
    void Copy(const CDIBitmap& SrcBmp, const CRect& SrcRect);
    // Adopts the caller's packed bitmap without copying: the caller keeps
    // it alive and gets it back from Detach. False (nothing changed) for a
    // null pointer or a header that is not size >= 40, width >= 1, bit count
    // > 0, BI_RGB or BI_BITFIELDS, height >= 1, 1 plane, within 2^31 bytes.
    bool Attach(BITMAPINFOHEADER* pBI);
    // The attached block, and the bitmap empty; asserts "IsAttached()" and
    // gives null (nothing changed) for a bitmap that is not attached.
    BITMAPINFOHEADER* Detach();
    // Frees the owned blocks; asserts "!IsAttached()" (an attached block is
    // let go, not freed).
    void Destroy();
    bool IsValid() const { return m_BmpInfo.IsValid() && m_BmpBits.IsValid(); }
    bool IsAttached() const { return m_BmpInfo.m_pBmpInfo != nullptr && m_BmpInfo.m_nSize == 0; }

    // ---- BMP files -----------------------------------------------------------
    //
    // File header (14 bytes, little-endian): "BM"; the file's length; two
    // reserved words (0); the offset of the rows (written as info length +
    // 14, not used in reading). Then the info block as GetInfoLength counts
    // it (header fields, the rest of a larger header as 32-bit fields, the
    // colour table, the masks), then the rows, then zero bytes up to a
    // multiple of 4.

    // Reads a BMP file (with file header) or a packed bitmap from the file's
    // start. The bitmap must be empty (asserted) and the file open
    // ("file.m_hFile"). Refused: a file header that is short, not "BM" or
    // whose size field differs from the file's length; a header that Attach
    // refuses (top-down and run-length files among them); an info block or
    // rows longer than what the file has left.
    bool Load(CFile& file, bool bFileHeader);
    // Writes the bitmap as a BMP file (or a packed bitmap) from the file's
    // start, setting the file's length and the header's biSizeImage (rows
    // plus padding). True; false for an empty bitmap (asserted "IsValid()").
    // The file's CFileException passes through.
    bool Save(CFile& file, bool bFileHeader);
    // Reads a whole BMP file from the stream (its size from Stat). 1 on
    // success; 0 for a stream that cannot be read, does not start with "BM",
    // or is shorter than the header and rows it announces.
    int CreateFromBMPFile(IStream* pStream);
    // Loads any picture that the system's picture loader reads, rendered at
    // the screen's resolution into a bitmap of the screen's colour depth. 1
    // on success, 0 otherwise.
    int CreateFromAnyFile(IStream* pStream);

    // ---- Clipboard -------------------------------------------------------------

    // Whether CF_DIB is on the clipboard.
    static bool IsGetFromClipboardAvailable();
    // This bitmap must be empty ("!IsValid()"). Loads CF_DIB as a packed
    // bitmap; the memory stays the clipboard's. True when loaded and the
    // clipboard closed.
    bool GetFromClipboard(HWND hWnd);
    // Empties the clipboard and puts the bitmap on it as CF_DIB (a packed
    // bitmap in new shareable global memory). True when set and closed; on
    // failure the memory is freed and the clipboard closed.
    bool SetToClipboard(HWND hWnd);
    // The whole bitmap when the rectangle has its size, else a Copy of the
    // rectangle.
    bool SetToClipboard(const CRect& rect, HWND hWnd);

    // ---- Drawing -----------------------------------------------------------------

    // Draws the source rectangle (asserted non-empty and inside) into the
    // destination rectangle of the DC: BI_RGB pictures through DrawDib,
    // others with StretchDIBits in COLORONCOLOR mode. True when drawn.
    bool Draw(HDRAWDIB hdd, HDC hDC, const CRect& DestRect, const CRect& SrcRect);
    // Draws width x height pixels unstretched at (x, y); the source point
    // counts rows from the top.
    void BitBlt(HDC hDC, int x, int y, int width, int height, int xSrc, int ySrc);
    // StretchDIBits with the source rectangle as given (ySrc from the bottom).
    void StretchBlt(HDC hDC, int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight);

    // ---- Properties and pixels -----------------------------------------------------

    int GetWidth() const { return m_BmpInfo.IsValid() ? m_BmpInfo.m_pBmpInfo->biWidth : 0; }
    int GetHeight() const { return m_BmpInfo.IsValid() ? m_BmpInfo.m_pBmpInfo->biHeight : 0; }
    int GetBitCount() const { return m_BmpInfo.IsValid() ? m_BmpInfo.m_pBmpInfo->biBitCount : 0; }
    CSize GetSize() const { return CSize(GetWidth(), GetHeight()); }
    // Asserts "m_BmpBits.IsValid()".
    void GetSize(SIZE& size) const;
    void GetPelsPerMeter(LONG& x, LONG& y) const;
    void SetPelsPerMeter(LONG x, LONG y);
    // The header, followed by the colour table and masks; null when empty.
    BITMAPINFOHEADER* GetHeader() const { return m_BmpInfo.m_pBmpInfo; }
    BYTE* GetImageBitsPtr() const { return m_BmpBits.m_pPtr; }
    // The colour table; null when there is none.
    RGBQUAD* GetColorTable() const;
    // 4 x biClrUsed, else 4 x 2^bit count up to 8 bits, else 0.
    DWORD GetColorTableSize() const;
    // Header size + colour table + 12 for the masks of a BI_BITFIELDS
    // picture of 16 or 32 bits.
    DWORD GetInfoLength() const;
    // DWAlignedBytesPerLine x height.
    DWORD GetBitsSize() const;
    // A row's bytes without padding.
    DWORD ActualBytesPerLine() const;
    // A row's bytes padded to 32 bits.
    DWORD DWAlignedBytesPerLine() const;
    // Bits rounded up to 32, in bytes.
    static DWORD AlignWidth(DWORD bits) { return ((bits + 31) / 32) * 4; }
    // Valid (asserted "IsValid()") and 24 bits per pixel.
    bool IsReadyToJpegCompression() const;
    // The pixel's colour (red in the low byte); the point counts memory rows.
    // 0 (asserted) for a point outside the picture or a bit count other than
    // 1, 4, 8, 16, 24 or 32.
    COLORREF GetPixelColor(const CPoint& point) const;
    // Writes blue, green, red into a 24- or 32-bit pixel; other bit counts
    // assert "0" and change nothing.
    void SetPixelColor(COLORREF color, const CPoint& point);

    // ---- Editing (rows from the top) -------------------------------------------------
    //
    // Colour adjustments change the colour table of 1-, 4- and 8-bit
    // pictures, the pixels of 24- and 32-bit ones (BI_RGB, or masks 0xFF0000,
    // 0xFF00, 0xFF) and the 5-bit channels of 16-bit ones (BI_RGB, or masks
    // 0x7C00, 0x03E0, 0x001F). Other masks change nothing (traced and
    // asserted). Channels are clamped to their range.

    // Adds the brightness (-255 to 255, asserted) to every channel.
    void AdjustBrightness(int iBrightness);
    // Moves every channel away from (or towards) its middle by the contrast
    // (-100 to 100, asserted) in percent.
    void AdjustContrast(int iContrast);
    // Contrast, clamped, then brightness.
    void AdjustContrastBrightness(int iContrast, int iBrightness);
    // A separate offset per channel.
    void AdjustRGB(int iRed, int iGreen, int iBlue);
    // Grey scale: (R + G + B) / 3 in every channel of 24- and 32-bit
    // pictures; other pictures stay as they are.
    void BlackAndWhite();
    // Becomes a 24-bit picture of the source's size and resolution, pixel
    // for pixel of the source's colours. False (and empty) for a source that
    // is empty or of another bit count than 1, 4, 8, 16, 24 or 32, or when
    // memory fails.
    bool CopyAs24Bits(const CDIBitmap& src);
    // Makes the picture 24-bit. S_OK when it is; E_OUTOFMEMORY when the copy
    // cannot be made and E_FAIL for an empty picture or one CopyAs24Bits
    // refuses, both leaving the picture as it was.
    HRESULT Ensure_24Bits();
    // Fills the rectangle (asserted non-empty and inside; the part inside is
    // filled) of a 24-bit picture; other bit counts stay as they are.
    void Fill(const CRect& rect, COLORREF color);
    // This picture has 24 bits, or both have the same header size, planes,
    // bit count, compression, colours used and important, colour table and
    // masks.
    bool IsFitForPaste(const CDIBitmap& src) const;
    // Copies the whole source into this picture with its top left at the
    // point: bits as they are between compatible pictures, colours into a
    // 24-bit one. False, nothing changed, when neither applies or the source
    // does not fit inside (asserted).
    bool Paste(const CDIBitmap& src, const CPoint& point);
    // Flips left to right.
    void Mirror();
    // Turns the picture clockwise (90), half way (180) or counter-clockwise
    // (270), keeping its bit count and header fields.
    void Rotate(eRotate angle);
    // Keeps only the rectangle; a rectangle of the picture's own size leaves
    // it unchanged, and so does a copy that fails.
    void Crop(const CRect& rect);
    // Adds borders of the colour; the result has 24 bits. Widths below 0 are
    // refused (0, nothing changed); 0 adds nothing on that side. 1 on
    // success, 0 on failure.
    int AddBorders(int top, int bottom, int left, int right, COLORREF color);
    // As AddBorders, but negative values cut that many pixels from their
    // side; a new width or height below 1 is refused with 0.
    int CanvasSize(int top, int bottom, int left, int right, COLORREF color);
    // Resizes to a 24-bit picture with a fresh header; 1 on success, 0 for a
    // size below 1 or when memory fails.
    int Resize(const CSize& size);

protected:
    // The info block: the header with its colour table and masks. m_nSize
    // is what this bitmap allocated; 0 with a pointer means attached.
    struct CInfoBlock {
        BITMAPINFOHEADER* m_pBmpInfo = nullptr;
        std::size_t m_nSize = 0;
        bool IsValid() const { return m_pBmpInfo != nullptr; }
    };
    // The pixel rows.
    struct CBitsBlock {
        BYTE* m_pPtr = nullptr;
        std::size_t m_nSize = 0;
        bool IsValid() const { return m_pPtr != nullptr; }
    };

    DWORD ActualBitsPerLine() const;
    static DWORD ActualBytesPerLine(int width, int bitCount);
    static DWORD DWAlignedBytesPerLine(int width, int bitCount);
    static DWORD AlignValue(DWORD value, DWORD multiple) { return ((value + multiple - 1) / multiple) * multiple; }
    static DWORD BitsAlignToByte(DWORD bits) { return (bits + 7) / 8; }
    static DWORD BitsAlignToDWord(DWORD bits) { return AlignWidth(bits); }
    static DWORD BytesAlignToDWord(DWORD bytes) { return AlignValue(bytes, 4); }
    DWORD CalcBmpBitsSize() const;
    // x x bit count / 8 + aligned row bytes x y; asserts that the point lies
    // inside the picture.
    DWORD CalcByteIndex(const CPoint& point) const;
    CPoint BottomUpToTopDown(const CPoint& point) const;
    CRect BottomUpToTopDown(const CRect& rect) const;
    // The raw value of a pixel of 1, 4, 8, 16, 24 or 32 bits (memory rows):
    // for 1 bit the most significant bit is the leftmost pixel, for 4 bits
    // the high nibble.
    DWORD GetPixelValue(const CPoint& point) const;
    void SetPixelValue(const CPoint& point, DWORD value);
    // Takes over the other bitmap's blocks, leaving it empty.
    void MoveFrom(CDIBitmap& other);

    // The masks behind the colour table, or null.
    const DWORD* GetColorMasks() const;

private:
    // Not copyable: both assert "FALSE".
    CDIBitmap(const CDIBitmap&);
    CDIBitmap& operator=(const CDIBitmap&);

    // Frees owned blocks or lets an attached one go, without asserting.
    void Release();
    // The packed bitmap's info block and rows, read from the file's
    // position with at most available bytes there.
    bool ReadPacked(CFile& file, ULONGLONG available);
    // An owned copy of the info block, or false when memory fails.
    bool CopyInfoFrom(const BITMAPINFOHEADER* header, std::size_t infoLength);
    bool AllocateBits(std::size_t bytes);
    bool SameLayout(const CDIBitmap& other) const;
    // The colour adjustments: one channel transform for 8-bit and one for
    // 5-bit channels (channel index 0 red, 1 green, 2 blue).
    template <class Op8, class Op5>
    void AdjustChannels(Op8 op8, Op5 op5, const char* maskTrace);
    // This picture when it has 24 bits, else scratch made its 24-bit copy;
    // null when the copy cannot be made.
    const CDIBitmap* Work24Bits(CDIBitmap& scratch) const;
    // CanvasSize's work once the values are accepted.
    int Recanvas(int top, int bottom, int left, int right, COLORREF color, bool fill);

    CInfoBlock m_BmpInfo;
    CBitsBlock m_BmpBits;
};
