// The previous generation's pictures: the compressed image (the whole bytes
// of a JPEG or PNG file with the number of its encoding) and the image item
// (old type code 22) that holds one, converted into a current image item
// and back. The bytes pass unchanged; decoding and encoding are the current
// picture code's. Runs on the converting thread.
//
// | record           | fields                                              |
// |------------------|-----------------------------------------------------|
// | compressed image | u8 encoding (from 74; below: JPEG), u32 n, n bytes  |
// | image item       | item base; unless external: u32 empty flag, and the |
// |                  | picture when the flag is 0; from 84 s16 zoom        |
#pragma once

#include "components/converter/elements/ElementData.h"

#include <vector>

class CCompressedImage;
class CDIBitmap;

namespace old_qb {

class CCellProperty;

class CCompressedImage {
public:
    enum : LONG { UNKNOWN_IMAGE = 0, JPEG_IMAGE = 1, PNG_IMAGE = 2 };

    CCompressedImage() = default;
    virtual ~CCompressedImage() = default;
    CCompressedImage(const CCompressedImage&) = default;
    CCompressedImage& operator=(const CCompressedImage&) = default;

    // Reading frees what is held first; an encoding read is kept as it
    // stands. Writing uses the form of 74 and later.
    virtual void Serialize(CArchive& ar);

    // No bytes, encoding 0, or 0 by 0 pixels.
    bool IsEmpty() const;
    LONG GetType() const { return m_nType; }
    const std::vector<BYTE>& GetData() const { return m_Data; }
    unsigned GetAllocatedMemSize() const { return static_cast<unsigned>(m_Data.size()); }
    // From the header; 0 by 0 without bytes or for bytes that are no
    // picture of the encoding (another encoding asserts).
    CSize GetDimensions() const;
    // Decodes into a 24-bit bitmap (a PNG against the window colour, its
    // own background winning); false for bytes that do not decode.
    bool GetDIB(CDIBitmap& dib) const;
    // Encodes the bitmap as JPEG at the quality and takes it (SetData).
    bool CreateFromDIB(const CDIBitmap& dib, LONG type, int quality);
    // Takes the bytes with their encoding, proved by decoding them; bytes
    // that do not decode leave the image empty and give false. No bytes or
    // encoding 0 assert and change nothing.
    bool SetData(std::vector<BYTE> data, LONG type);
    void Destroy();

    // Into the current picture: S_OK, or E_FAIL for bytes of an encoding
    // the current picture does not hold or that do not decode (the current
    // picture is then left empty). No bytes give an empty current picture.
    HRESULT ConvertOut(::CCompressedImage& target) const;
    // From the current picture: JPEG and PNG keep their bytes; any other
    // encoding, or bytes that do not decode, leave this image empty and
    // give E_FAIL.
    HRESULT ConvertIn(const ::CCompressedImage& source);

private:
    LONG m_nType = UNKNOWN_IMAGE;
    std::vector<BYTE> m_Data;
};

class CImageData : public CElementData {
    QBX_DECLARE_SERIAL(CImageData)
public:
    static constexpr SHORT kNoZoom = -1;
    static constexpr SHORT kMinZoom = 5;
    static constexpr SHORT kMaxZoom = 500;

    CImageData() = default;

    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 22; }
    CString GetTypeName() const override { return "Image"; }

    // Under an old form or database the parent makes the field: nothing is
    // created here (S_OK and no item).
    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;

    // The picture of an external item: a 1 by 1 JPEG.
    virtual void MakePlaceholder();
    // The picture and zoom as the image value of a cell (an image field's).
    CCellProperty MakeImageCell() const;

    CCompressedImage m_Picture;
    // Percent; kNoZoom when none is set.
    SHORT m_nZoom = kNoZoom;
};

}  // namespace old_qb
