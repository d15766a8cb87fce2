#pragma once

#include <QRect>

class QFont;
class QWidget;

// Dialog units to pixels, from the dialog font's average character width and height: a
// horizontal unit is a quarter of the width, a vertical unit an eighth of the height.
class CDialogUnits {
public:
    CDialogUnits(int nAverageWidth, int nHeight);
    explicit CDialogUnits(const QFont& font);
    virtual ~CDialogUnits() = default;

    int AverageWidth() const { return m_nAverageWidth; }
    int Height() const { return m_nHeight; }
    int ToPixelsX(int x) const;
    int ToPixelsY(int y) const;
    QRect ToPixels(const QRect& rectUnits) const;

    // The dialog layouts give the form's size and its children's geometry in dialog units;
    // this converts them in place with the form's own font and fixes the form's size.
    static void ApplyToForm(QWidget* pForm);

private:
    int m_nAverageWidth;
    int m_nHeight;
};
