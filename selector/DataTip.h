// TFXDataTip: a text shown near the mouse after it has rested on one spot
// of the owner widget for a delay, on Qt's tool tip. Leaving a square of
// two pixels around the spot, a key or a button press hides it (Qt's tool
// tip does the same). Only as much as the Selector asks of it: switched
// on or off, a delay shared by all tips, an offset from the spot.
// User-interface thread only.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <string>

class QTimer;
class QWidget;

class TFXDataTip : public QObject {
public:
    TFXDataTip();
    ~TFXDataTip() override;

    bool Create(QWidget* pOwner);
    void On(bool bOn) { m_bOn = bOn; }
    bool IsOn() const { return m_bOn; }
    static void SetDelay(int nMs) { s_nDelay = nMs; }
    static int GetDelay() { return s_nDelay; }
    void SetOffset(int x, int y) { m_offset = QPoint(x, y); }
    // Prepares the text for the point (the owner's coordinates): shown when
    // the delay ends with the mouse still on it. The same point again
    // changes nothing; a point outside the owner nothing either.
    void Set(const QPoint& point, const std::string& text);
    void Hide();
    bool IsPending() const;
    bool IsShown() const { return m_bShown; }
    const std::string& GetText() const { return m_text; }

protected:
    // Where the mouse is, in screen coordinates.
    virtual QPoint CursorPos() const;
    virtual void Display();

private:
    void OnTimer();

    QWidget* m_pOwner = nullptr;
    QTimer* m_pTimer = nullptr;
    std::string m_text;
    QPoint m_spot{-1, -1};
    QPoint m_offset{10, 5};
    bool m_bOn = false;
    bool m_bShown = false;
    static int s_nDelay;
};
