#pragma once

class QFont;
class QWidget;

// Scales the fonts of a widget and of everything in it by one factor, from
// the fonts they had before the first scaling. Widgets added later join at
// the present factor.
class FontScaler
{
public:
    explicit FontScaler(QWidget &root) : m_root(root) {}

    double factor() const { return m_factor; }
    void setFactor(double factor);

    static QFont scaled(QFont font, double factor);
    // A widget whose owner changes its font scales it itself.
    static void leaveAlone(QWidget &widget);

private:
    void recordBase(QWidget &widget) const;
    void scale(QWidget &widget, double factor) const;

    QWidget &m_root;
    double m_factor = 1;
};
