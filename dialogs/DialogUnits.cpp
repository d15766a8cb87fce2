#include "DialogUnits.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>

namespace {

// Rounds n * nNumerator / nDenominator to the nearest integer, halves away from zero.
int ScaleRounded(int n, int nNumerator, int nDenominator) {
    const long long product = static_cast<long long>(n) * nNumerator;
    const long long half = nDenominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / nDenominator : (product - half) / nDenominator);
}

} // namespace

CDialogUnits::CDialogUnits(int nAverageWidth, int nHeight)
    : m_nAverageWidth(nAverageWidth), m_nHeight(nHeight) {}

CDialogUnits::CDialogUnits(const QFont& font) {
    // The average width is taken over the 52 Latin letters, rounded to nearest.
    const QFontMetrics metrics(font);
    const int nAlphabet =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_nAverageWidth = (nAlphabet / 26 + 1) / 2;
    m_nHeight = metrics.height();
}

int CDialogUnits::ToPixelsX(int x) const {
    return ScaleRounded(x, m_nAverageWidth, 4);
}

int CDialogUnits::ToPixelsY(int y) const {
    return ScaleRounded(y, m_nHeight, 8);
}

QRect CDialogUnits::ToPixels(const QRect& rectUnits) const {
    return QRect(ToPixelsX(rectUnits.x()), ToPixelsY(rectUnits.y()), ToPixelsX(rectUnits.width()),
                 ToPixelsY(rectUnits.height()));
}

void CDialogUnits::ApplyToForm(QWidget* pForm) {
    const CDialogUnits units(pForm->font());
    for (QWidget* pChild : pForm->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        pChild->setGeometry(units.ToPixels(pChild->geometry()));
    pForm->setFixedSize(units.ToPixelsX(pForm->width()), units.ToPixelsY(pForm->height()));
}
