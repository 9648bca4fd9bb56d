// Small value types and enumerations shared by the widgets: the phone's vocabulary
// for alignment, states, styles and edges, all measured in points.
#pragma once

#include <QFlags>
#include <QMarginsF>
#include <QRectF>

// Insets in points, in the phone's order (top, left, bottom, right).
struct EdgeInsets
{
    double top = 0, left = 0, bottom = 0, right = 0;

    static EdgeInsets make(double t, double l, double b, double r) { return {t, l, b, r}; }
    bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
    QRectF insetRect(const QRectF &r) const { return r.adjusted(left, top, -right, -bottom); }
    bool operator==(const EdgeInsets &) const = default;
};

enum class TextAlignment { Left, Center, Right };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };
enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center, Top, Bottom, Left, Right };

// Control states combine: a selected, highlighted button is both.
enum class ControlState { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };
Q_DECLARE_FLAGS(ControlStates, ControlState)
Q_DECLARE_OPERATORS_FOR_FLAGS(ControlStates)

enum class ControlEvent {
    TouchDown = 1,
    TouchUpInside = 2,
    TouchUpOutside = 4,
    ValueChanged = 8,
    EditingDidBegin = 16,
    EditingChanged = 32,
    EditingDidEnd = 64,
    EditingDidEndOnExit = 128,
};
Q_DECLARE_FLAGS(ControlEvents, ControlEvent)
Q_DECLARE_OPERATORS_FOR_FLAGS(ControlEvents)

enum class ButtonType { Custom, System };

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    EmailAddress,
    DecimalPad
};
enum class ReturnKeyType { Default, Go, Next, Search, Send, Done };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellSeparatorStyle { None, SingleLine };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };
enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };
enum class BarButtonItemStyle { Plain, Bordered, Done };
enum class BarButtonSystemItem { Done, Cancel, Edit, Save, Add, Refresh, Action, Trash };

// Which edges of a screen's view reach under the bars (status, navigation, tab).
enum class RectEdge { None = 0, Top = 1, Left = 2, Bottom = 4, Right = 8, All = 15 };
Q_DECLARE_FLAGS(RectEdges, RectEdge)
Q_DECLARE_OPERATORS_FOR_FLAGS(RectEdges)

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

// Request cache policies a web view or request may name; the only one the app uses
// reloads ignoring every cache.
enum class URLRequestCachePolicy {
    UseProtocolCachePolicy,
    ReloadIgnoringLocalCacheData,
    ReloadIgnoringLocalAndRemoteCacheData
};
