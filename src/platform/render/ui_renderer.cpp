/*
 * Turns the laid-out canvases into shapes and text on ImGui's background draw list and counts what
 * was drawn. Each canvas gets its own painter, because the mapping from canvas units to ImGui
 * units differs per canvas; the painter takes the nodes in layout order, so later ones cover
 * earlier ones. For a node it draws the enabled graphics first, then fills in the parts of a
 * slider, scrollbar or input field that the panel data leaves out. The focus ring comes last, from
 * the same layout, so it matches what was just painted. Work happens only inside an ImGui frame,
 * and the clip rectangles pushed on the shared list must be popped again.
 */
#include "platform/render/ui_renderer.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/render/ui_image_fill.h"
#include "platform/render/ui_pointer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace engine {

namespace {

using Colour = glm::vec4;

// Looks for controls whose data gives no graphic of their own.
const Colour kTrackColour{0.22f, 0.22f, 0.25f, 0.9f};
const Colour kFillColour{0.25f, 0.55f, 0.95f, 1.0f};
const Colour kHandleColour{0.95f, 0.95f, 0.97f, 1.0f};
const Colour kDarkText{0.1f, 0.1f, 0.1f, 1.0f};
const Colour kLightText{1.0f, 1.0f, 1.0f, 1.0f};
// How a button looks held down, and when the player cannot use it.
const Colour kPressedTint{0.78f, 0.78f, 0.78f, 1.0f};
const Colour kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};
// The ring round the control the pad or keyboard has focused, in window pixels: it has to
// stand out on any panel colour.
const Colour kFocusColour{1.0f, 0.9f, 0.1f, 1.0f};
constexpr float kFocusThickness = 4.0f;
constexpr float kFocusGap = 3.0f;  // between the control's edge and the ring
constexpr float kFocusRounding = 8.0f;

// ImGui clamps each channel to 0..1 before packing it into a byte, so 0.5 becomes 128 and a value
// above 1 becomes 255.
ImU32 Packed(const Colour& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

bool Visible(const Colour& c) {
    return c.a > 0.0f;
}

// The comparisons are strict, so empty, inverted and NaN rectangles all count as having no area.
bool HasArea(const UiRect& r) {
    return r.max.x > r.min.x && r.max.y > r.min.y;
}

// Steps over one UTF-8 character: the first byte, then the continuation bytes (binary 10xxxxxx).
// The two bytes C3 A9 are passed in one call. Needs at < end, since the first step is not checked.
const char* NextCharacter(const char* at, const char* end) {
    ++at;
    while (at < end && (static_cast<unsigned char>(*at) & 0xC0) == 0x80) ++at;
    return at;
}

// A half-open range of bytes inside the string being drawn, not a copy: it holds only while that
// string is alive and unchanged. An empty line has begin equal to end.
struct Line {
    const char* begin;
    const char* end;
};

// Paints one canvas's nodes onto a draw list.
class Painter {
  public:
    Painter(Engine& engine, const UiFonts& fonts, UiSprites& sprites, const UiPointer* pointer,
            ImDrawList& list, CanvasMapping mapping, Vec2 toImGui)
        : engine_(engine),
          fonts_(fonts),
          sprites_(sprites),
          pointer_(pointer),
          list_(list),
          mapping_(mapping),
          toImGui_(toImGui) {}

    int drawn() const { return drawn_; }

    void Paint(const UiNode& node) {
        const GameObject& object = *node.object;
        const auto [clipMin, clipMax] = Box(node.clip);
        // The last argument intersects this clip with the one already in force. Nothing between
        // here and PopClipRect may return early, or the clip would stay on the list for later
        // nodes.
        list_.PushClipRect(clipMin, clipMax, true);
        bool hasGraphic = false;
        for (const Graphic* graphic : object.GetComponents<Graphic>()) {
            if (!graphic->enabled()) continue;
            // Set for an enabled graphic even if it ends up drawing nothing. A disabled one does
            // not count, so a slider whose only graphic is disabled gets the built-in track.
            hasGraphic = true;
            if (const auto* image = dynamic_cast<const Image*>(graphic))
                Count(DrawImage(*image, node.rect, Tinted(object, image->color)));
            else if (const auto* text = dynamic_cast<const Text*>(graphic))
                PaintText(*text, node);
        }
        // A second pass, because the control looks need the final hasGraphic and have to lie over
        // the object's own graphics.
        for (const auto& c : object.components()) {
            if (!c->enabled()) continue;
            if (const auto* slider = dynamic_cast<const Slider*>(c.get()))
                Count(DrawSliderLook(*slider, node, hasGraphic));
            else if (const auto* bar = dynamic_cast<const Scrollbar*>(c.get()))
                Count(DrawScrollbarLook(*bar, node, hasGraphic));
            else if (const auto* field = dynamic_cast<const InputField*>(c.get()))
                if (!node.hasTextPart) PaintFieldText(*field, node);
        }
        list_.PopClipRect();
    }

  private:
    void Count(bool drew) { drawn_ += drew ? 1 : 0; }

    // Goes from canvas units to window pixels (flipping y) and then to ImGui units. With scale 2,
    // offset (0, 1080) and toImGui 0.5, the point (10, 10) becomes pixel (20, 1060) and then (10,
    // 530).
    ImVec2 Px(Vec2 canvasPoint) const {
        const Vec2 p = mapping_.ToPixels(canvasPoint) * toImGui_;
        return {p.x, p.y};
    }
    // A canvas rectangle as ImGui's top-left and bottom-right corners.
    std::pair<ImVec2, ImVec2> Box(const UiRect& r) const {
        // Canvas y runs up and ImGui's runs down, so the top-left corner pairs min.x with max.y.
        return {Px({r.min.x, r.max.y}), Px({r.max.x, r.min.y})};
    }
    void Fill(const UiRect& r, const Colour& colour) {
        if (!HasArea(r) || !Visible(colour)) return;
        const auto [a, b] = Box(r);
        list_.AddRectFilled(a, b, Packed(colour));
    }

    // A button shows its state on its own image.
    Colour Tinted(const GameObject& object, const Colour& colour) const {
        const Button* button = object.GetComponent<Button>();
        if (!button || !button->enabled()) return colour;
        // Tested before the pressed state, so a button that cannot be used never looks held. The
        // tint multiplies every channel: an alpha of 0.8 becomes 0.4.
        if (!button->IsInteractable()) return colour * kDisabledTint;
        if (pointer_ && pointer_->pressedControl() == button) return colour * kPressedTint;
        return colour;
    }

    bool DrawImage(const Image& image, const UiRect& rect, const Colour& colour) {
        if (!Visible(colour) || !HasArea(rect)) return false;
        const ImageFillShape shape = FillShapeOf(image);
        if (shape.kind == ImageFillShape::Kind::Nothing) return false;
        // Texture 0 stands both for an image without a sprite and for a sprite that cannot be
        // used; either way the shape is drawn in plain colour.
        const unsigned texture = image.sprite.empty() ? 0 : sprites_.Texture(engine_, image.sprite);
        const ImTextureID id = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture));
        const ImU32 packed = Packed(colour);
        // Maps the unit square onto the rectangle: with min (100, 50) and size (200, 100), the
        // unit point (0.5, 1) lands at (200, 150) in canvas units.
        const auto at = [&](Vec2 unit) { return Px(rect.min + unit * rect.size()); };
        // Images keep their top row first; the unit square runs y up.
        const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
        const auto uv = [&](Vec2 unit) { return texture ? ImVec2(unit.x, 1.0f - unit.y) : white; };

        if (shape.kind == ImageFillShape::Kind::Box) {
            const Vec2 topLeft{shape.box.min.x, shape.box.max.y};
            const Vec2 bottomRight{shape.box.max.x, shape.box.min.y};
            if (texture)
                list_.AddImage(id, at(topLeft), at(bottomRight), uv(topLeft), uv(bottomRight),
                               packed);
            else
                list_.AddRectFilled(at(topLeft), at(bottomRight), packed);
            return true;
        }
        const std::vector<Vec2>& fan = shape.fan;
        // A centre and four edge points make three triangles. The size is cast to int before the
        // subtraction, so an empty fan gives -2 and is rejected instead of wrapping round.
        const int triangles = static_cast<int>(fan.size()) - 2;
        if (triangles <= 0) return false;
        if (texture) list_.PushTextureID(id);
        // The reserved counts must match what the loop writes: each PrimVtx adds one vertex and
        // one index, three of both per triangle. The texture is pushed before this, since a
        // texture change can start a new draw command.
        list_.PrimReserve(triangles * 3, triangles * 3);
        for (int i = 1; i <= triangles; ++i)
            for (const Vec2& corner : {fan[0], fan[i], fan[i + 1]})
                list_.PrimVtx(at(corner), uv(corner), packed);
        if (texture) list_.PopTextureID();
        return true;
    }

    // Lays a text out in its rectangle: broken at its line breaks, wrapped at the rectangle's
    // width, aligned, and cut to the rectangle. Returns whether anything was drawn; `caret`
    // receives where the next character would go (top of its line) and the line height.
    bool DrawText(const std::string& text, float fontSize, TextAlignment alignment,
                  const Colour& colour, const UiRect& rect, ImVec2* caret = nullptr,
                  float* lineHeight = nullptr) {
        const float px = fontSize * mapping_.scale * toImGui_.y;
        // Written as a negation so that a NaN size is refused too. On this return caret and
        // lineHeight are left untouched, which is how callers that start with a height of 0 know
        // there is no caret to draw.
        if (!(px >= 1.0f) || !HasArea(rect)) return false;
        ImFont* font = fonts_.ForPixelSize(px);
        const auto [topLeft, bottomRight] = Box(rect);
        const float width = bottomRight.x - topLeft.x;

        std::vector<Line> lines;
        const char* end = text.data() + text.size();
        // Runs once even for an empty text, giving one empty line and so a place for the caret.
        // "a\n" likewise gives "a" and an empty second line.
        for (const char* paragraph = text.data();;) {
            const char* stop = std::find(paragraph, end, '\n');
            const char* at = paragraph;
            if (at == stop) lines.push_back({at, at});
            while (at < stop) {
                // The scale is relative to the size the font was loaded at, so the wrap is
                // measured at the size drawn.
                const char* cut = font->CalcWordWrapPositionA(px / font->FontSize, at, stop, width);
                // When not even one character fits the width, one is taken anyway; without this
                // the loop would not advance.
                if (cut <= at) cut = NextCharacter(at, stop);
                const char* shown = cut;
                if (cut < stop)  // a wrapped line does not end in the spaces it broke at
                    while (shown > at && (shown[-1] == ' ' || shown[-1] == '\t')) --shown;
                lines.push_back({at, shown});
                at = cut;
                // Blanks at the break are dropped from the next line as well, while those that
                // open a paragraph are kept. If only blanks remain, no further line is added.
                if (at < stop)
                    while (at < stop && (*at == ' ' || *at == '\t')) ++at;
            }
            if (stop == end) break;
            paragraph = stop + 1;
        }

        // Relies on the enum's values running row by row, three to a row: 5 gives row 1 and column
        // 2, middle right.
        const int row = static_cast<int>(alignment) / 3;     // upper, middle, lower
        const int column = static_cast<int>(alignment) % 3;  // left, centre, right
        const float height = px * static_cast<float>(lines.size());
        // Two lines of 20 in a box from 100 to 160 start at 110 when centred. Text taller than its
        // box may start above it; the clip pushed next cuts the excess.
        float y = row == 0   ? topLeft.y
                  : row == 1 ? (topLeft.y + bottomRight.y - height) * 0.5f
                             : bottomRight.y - height;
        list_.PushClipRect(topLeft, bottomRight, true);
        const ImU32 packed = Packed(colour);
        bool drew = false;
        for (const Line& line : lines) {
            const float w = font->CalcTextSizeA(px, FLT_MAX, 0.0f, line.begin, line.end).x;
            const float x = column == 0   ? topLeft.x
                            : column == 1 ? (topLeft.x + bottomRight.x - w) * 0.5f
                                          : bottomRight.x - w;
            if (line.end > line.begin && Visible(colour)) {
                list_.AddText(font, px, ImVec2(std::floor(x), std::floor(y)), packed, line.begin,
                              line.end);
                drew = true;
            }
            // Overwritten on each line, so the end of the last one remains. It is set for empty
            // lines too, which lets an empty field show its caret.
            if (caret) *caret = ImVec2(std::floor(x + w), std::floor(y));
            y += px;
        }
        list_.PopClipRect();
        if (lineHeight) *lineHeight = px;
        return drew;
    }

    void DrawCaret(ImVec2 at, float height, const Colour& colour) {
        // About 6% of the line height, but at least 1: a height of 40 gives 2, and 12 gives 1.
        const float width = std::max(1.0f, std::round(height * 0.06f));
        list_.AddRectFilled(at, ImVec2(at.x + width, at.y + height), Packed(colour));
    }

    bool Editing(const InputField* field) const {
        return pointer_ && field && pointer_->focusedField() == field;
    }

    void PaintText(const Text& text, const UiNode& node) {
        const std::string& shown = node.fieldText ? node.fieldText->text() : text.text;
        ImVec2 caret;
        float lineHeight = 0.0f;
        Count(DrawText(shown, static_cast<float>(text.fontSize), text.alignment, text.color,
                       node.rect, &caret, &lineHeight));
        // The caret does not depend on DrawText's result, which is false for an empty text. It is
        // drawn after the text's own clip is popped, so at the right edge only the node's clip can
        // cut it.
        if (Editing(node.fieldText) && lineHeight > 0.0f) DrawCaret(caret, lineHeight, text.color);
    }

    // A field without a "Text" part shows its text itself: half its height, from the left,
    // dark on a light background and light on a dark one.
    void PaintFieldText(const InputField& field, const UiNode& node) {
        const UiRect& r = node.rect;
        // A field of 300 x 50 gets an inset of 10 on both sides and a font size of 25. If the
        // insets use up the whole width, DrawText refuses the rectangle and no caret appears
        // either.
        const float inset = r.size().y * 0.2f;
        const UiRect inside{{r.min.x + inset, r.min.y}, {r.max.x - inset, r.max.y}};
        Colour colour = kLightText;
        if (const Image* background = field.gameObject().GetComponent<Image>()) {
            const Colour& c = background->color;
            // Judges the background by weighted brightness, green counting most: pure green gives
            // 0.59 and dark text, pure red 0.3 and light text. A background with alpha of 0.5 or
            // less is ignored and the text stays light. Only the image's colour is looked at, not
            // its sprite.
            if (background->enabled() && c.a > 0.5f &&
                0.3f * c.r + 0.59f * c.g + 0.11f * c.b > 0.5f)
                colour = kDarkText;
        }
        ImVec2 caret;
        float lineHeight = 0.0f;
        Count(DrawText(field.text(), std::round(r.size().y * 0.5f), TextAlignment::MiddleLeft,
                       colour, inside, &caret, &lineHeight));
        if (Editing(&field) && lineHeight > 0.0f) DrawCaret(caret, lineHeight, colour);
    }

    // The part of a control's rectangle its bar takes across: the middle 40%.
    static UiRect Bar(const UiRect& r) {
        // Index of the axis across the track: 1 is y, 0 is x. A 200 x 20 slider loses 6 at the top
        // and bottom, leaving a bar 8 high.
        const int across = RunsHorizontally(r) ? 1 : 0;
        UiRect bar = r;
        const float trim = r.size()[across] * 0.3f;
        bar.min[across] += trim;
        bar.max[across] -= trim;
        return bar;
    }

    // Supplies only the parts the panel data lacks, in the order track, fill, knob, so that each
    // lies over the one before. A slider that cannot be used is dimmed and gets no built-in knob.
    bool DrawSliderLook(const Slider& slider, const UiNode& node, bool hasGraphic) {
        const UiRect& r = node.rect;
        if (!HasArea(r)) return false;
        const bool usable = slider.IsInteractable();
        const Colour dim = usable ? Colour(1.0f) : kDisabledTint;
        const UiRect bar = Bar(r);
        bool drew = false;
        if (!hasGraphic) {
            Fill(bar, kTrackColour * dim);
            drew = true;
        }
        if (!node.hasFillPart) {
            // Measured on the trimmed bar, so the fill is as thin as the track under it.
            Fill(SliderFillRect(slider, bar), kFillColour * dim);
            drew = true;
        }
        if (!node.hasHandlePart && usable) {
            const int across = RunsHorizontally(r) ? 1 : 0;
            const float side = r.size()[across];
            // A square as wide as the slider is thick, placed at the centre; SliderHandleRect then
            // moves it along the full rectangle to the value. On a 200 x 20 slider the circle's
            // radius is 10 canvas units.
            const UiRect knob{r.center() - Vec2(side * 0.5f), r.center() + Vec2(side * 0.5f)};
            const auto [a, b] = Box(SliderHandleRect(slider, r, knob));
            list_.AddCircleFilled(ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f),
                                  (b.x - a.x) * 0.5f, Packed(kHandleColour));
            drew = true;
        }
        return drew;
    }

    bool DrawScrollbarLook(const Scrollbar& bar, const UiNode& node, bool hasGraphic) {
        const UiRect& r = node.rect;
        if (!HasArea(r)) return false;
        const Colour dim = bar.IsInteractable() ? Colour(1.0f) : kDisabledTint;
        if (!hasGraphic) Fill(r, kTrackColour * dim);
        // The handle's span is worked out on the whole rectangle, while its thickness is the
        // middle 40%. Unlike the slider's knob, it stays visible, dimmed, when the bar cannot be
        // used.
        if (!node.hasHandlePart) Fill(ScrollbarHandleRect(bar, r, Bar(r)), kHandleColour * dim);
        return !hasGraphic || !node.hasHandlePart;
    }

    // The references and the pointer are borrowed, so a painter must not outlive the Draw call
    // that makes it. pointer_ may be null: then nothing looks pressed and no caret shows.
    Engine& engine_;
    const UiFonts& fonts_;
    UiSprites& sprites_;
    const UiPointer* pointer_;
    ImDrawList& list_;
    CanvasMapping mapping_;
    Vec2 toImGui_;
    int drawn_ = 0;
};

// Where the focused control is laid out, as ImGui's corners; nothing when it is not on screen.
std::optional<std::pair<ImVec2, ImVec2>> FocusBox(const std::vector<UiCanvasLayout>& layouts,
                                                  const GameObject& focused, int width, int height,
                                                  Vec2 toImGui) {
    for (const UiCanvasLayout& layout : layouts)
        for (const UiNode& node : layout.nodes) {
            if (node.object != &focused) continue;
            // The mapping has to be that of the canvas holding the node, as each canvas may have
            // its own scale and offset. The box is the node's full rectangle, not cut to its clip.
            const CanvasMapping mapping = CanvasMapping::For(*layout.canvas, width, height);
            const Vec2 a = mapping.ToPixels({node.rect.min.x, node.rect.max.y}) * toImGui;
            const Vec2 b = mapping.ToPixels({node.rect.max.x, node.rect.min.y}) * toImGui;
            return std::pair{ImVec2(a.x, a.y), ImVec2(b.x, b.y)};
        }
    return std::nullopt;
}

void DrawFocusRing(ImDrawList& list, std::pair<ImVec2, ImVec2> box, Vec2 toImGui) {
    // ImGui strokes on the outline it is given: the ring's middle sits half its thickness out.
    const float out = (kFocusGap + kFocusThickness * 0.5f) * toImGui.x;
    // At one ImGui unit per pixel the corners move out by 3 + 2 = 5; the stroke of 4 then covers 3
    // to 7 pixels from the control, leaving the gap free.
    const ImVec2 a(box.first.x - out, box.first.y - out);
    const ImVec2 b(box.second.x + out, box.second.y + out);
    list.AddRect(a, b, Packed(kFocusColour), kFocusRounding * toImGui.x, 0,
                 kFocusThickness * toImGui.x);
}

}  // namespace

UiRenderer::UiRenderer(const std::filesystem::path& fontFile, Log* log) : fonts_(fontFile, log) {}

UiRenderer::~UiRenderer() = default;

int UiRenderer::Draw(Engine& engine, int width, int height, const UiPointer* pointer) {
    const ImGuiContext* context = ImGui::GetCurrentContext();
    // A context alone is not enough: the draw list may only be filled between NewFrame and the end
    // of the frame. Refusing a size of zero also protects the divisions below.
    if (!context || !context->WithinFrameScope || width <= 0 || height <= 0) return 0;
    // ImGui draws in window points, which differ from pixels on high-density screens.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // A window 1600 pixels wide shown as 800 points gives 0.5. Without a usable display size,
    // pixels and points are taken as equal.
    const Vec2 toImGui =
        display.x > 0.0f && display.y > 0.0f
            ? Vec2(display.x / static_cast<float>(width), display.y / static_cast<float>(height))
            : Vec2(1.0f);
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    int drawn = 0;
    // Laid out once and used again for the focus ring. The nodes hold plain pointers to scene
    // objects, so the result is good for this call only and nothing may destroy objects while it
    // is in use.
    const std::vector<UiCanvasLayout> layouts = LayOutCanvases(engine);
    for (const UiCanvasLayout& layout : layouts) {
        Painter painter(engine, fonts_, sprites_, pointer, list,
                        CanvasMapping::For(*layout.canvas, width, height), toImGui);
        for (const UiNode& node : layout.nodes) painter.Paint(node);
        drawn += painter.drawn();
    }
    // Over everything: the focused control is never covered at its centre, but its ring
    // reaches past its edges.
    if (const Selectable* focused = pointer ? pointer->navFocus().control() : nullptr)
        if (const auto box = FocusBox(layouts, focused->gameObject(), width, height, toImGui)) {
            DrawFocusRing(list, *box, toImGui);
            ++drawn;
        }
    return drawn;
}

// Chosen when the caller's pointer is not const. The focus is updated before the layout is built
// for drawing, and the cast to const selects the other overload; without it this function would
// call itself without end.
int UiRenderer::Draw(Engine& engine, int width, int height, UiPointer* pointer) {
    if (pointer) pointer->navFocus().Update(engine, width, height);
    return Draw(engine, width, height, static_cast<const UiPointer*>(pointer));
}

}  // namespace engine
