// The spinner: twelve fading spokes turning on the foundation's Timer while animating;
// a stopped spinner is hidden when hidesWhenStopped (the default).
#pragma once

#include "platform/ui/core/View.h"

class Timer;

class ActivityIndicatorView : public View
{
    Q_OBJECT
public:
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
    ~ActivityIndicatorView() override;

    ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return m_style; }
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle s);
    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool on);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

protected:
    void drawRect(QPainter &p, const QRectF &rect) override;

private:
    ActivityIndicatorViewStyle m_style;
    QColor m_color;
    bool m_hidesWhenStopped = true;
    bool m_animating = false;
    int m_step = 0;
    Timer *m_timer = nullptr;
};
