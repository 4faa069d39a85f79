// Sections: set-up | events and clock | layout | the panel | field editors
#include "platform/inspect/Inspector.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_stdlib.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentFields.h"
#include "platform/runtime/FrameClock.h"
#include "platform/runtime/Runtime.h"
#include "platform/store/SettingsStore.h"
#include "platform/trace/Trace.h"

namespace engine {

namespace {

// Tested in gameArea() against what is left of the width once the game has its share.
constexpr float kPanelMinWidth = 300.0f;  // pixels; narrower than this, the panel goes over the game
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

// ---- set-up ----------------------------------------------------------------------------------

Inspector::Inspector() = default;
// Does nothing after a create() that failed or was never called, since destroy() first checks
// created_.
Inspector::~Inspector() { destroy(); }

// Starts by tearing down a panel made before, so a second call rebuilds it. Until created_ is set
// at the end, destroy() returns early, so each failure path has to undo by hand exactly what was
// set up before it.
bool Inspector::create(SDL_Window* window) {
    destroy();
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;                    // the panel's layout is not kept between runs
    io.Fonts->AddFontFromFileTTF(kFont, 15.0f);  // falls back to the built-in font when absent
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowRounding = 0.0f;
    // Remembered because without a window the SDL backend is not started, and draw(), handle() and
    // destroy() must then leave it alone.
    sdl_ = window != nullptr;
    if (sdl_ && !ImGui_ImplSDL2_InitForOpenGL(window, SDL_GL_GetCurrentContext())) {
        error_ = "the inspector cannot take the window's input";
        ImGui::DestroyContext();
        return false;
    }
    if (!ImGui_ImplOpenGL3_Init("#version 330")) {
        error_ = "the inspector cannot draw with this GL context";
        if (sdl_) ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        return false;
    }
    // Runs for each trace line, drawn or not: the 201st line pushes out the first, so 200 stay.
    // The lambda holds `this`, so it has to be removed before the inspector goes away; destroy()
    // does that with the number kept here.
    traceObserver_ = gameTrace().addLineObserver([this](const std::string& line) {
        trace_.push_back(line);
        if (trace_.size() > size_t(kTraceTail)) trace_.pop_front();
        traceGrew_ = true;
    });
    created_ = true;
    return true;
}

// May be called repeatedly. The backends shut down while the ImGui context still exists, because
// they keep their state in it, and the GL context must be current for the renderer to free its
// objects.
void Inspector::destroy() {
    if (!created_) return;
    gameTrace().removeLineObserver(traceObserver_);
    ImGui_ImplOpenGL3_Shutdown();
    if (sdl_) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    created_ = false;
}

// Takes values from scripts as well as from the slider: 0.1 becomes 0.25 and 10 becomes 4. The
// slider in clockPanel() repeats these bounds, so change both together.
void Inspector::setTimeScale(float scale) { timeScale_ = std::clamp(scale, 0.25f, 4.0f); }

// ---- events and clock ------------------------------------------------------------------------

bool Inspector::handle(const SDL_Event& e, Runtime& runtime) {
    // Without create() there may be no ImGui context, and GetIO() below needs one.
    if (!created_) return false;
    // ImGui sees each event first, even those the game gets too. The WantCapture flags read below
    // are worked out in NewFrame(), so they tell of the last panel drawn.
    if (sdl_) ImGui_ImplSDL2_ProcessEvent(&e);
    const ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
        case SDL_KEYDOWN:
            // Works while a panel field has the keyboard too. Held down, the key asks for one
            // reload; its repeats go the way of other keys.
            if (e.key.keysym.sym == SDLK_F5 && !e.key.repeat) {
                World& world = runtime.world();
                world.requestScene(world.currentScene());  // read again from its file at the frame's end
                return true;
            }
            return io.WantCaptureKeyboard;
        case SDL_KEYUP:
        case SDL_TEXTINPUT: return io.WantCaptureKeyboard;
        case SDL_MOUSEBUTTONDOWN:
            // The panel comes before picking, so a right click on it does not change the selection
            // in the world.
            if (io.WantCaptureMouse) return true;
            if (e.button.button == SDL_BUTTON_RIGHT) {
                int w = 0, h = 0;
                SDL_GetWindowSize(SDL_GetWindowFromID(e.button.windowID), &w, &h);
                // Mouse events come in window points, so the area is worked out from the window's
                // size, not the drawable's. SDL counts y from the top and the area from the
                // bottom, hence h - y: in a 720 high window a click at y = 20 is at 700.
                const glm::ivec4 area = gameArea({w, h});
                const Letterbox box = Letterbox::fit(area.z, area.w);
                const glm::vec2 at = box.toReference({float(e.button.x - area.x), float(h - e.button.y)});
                // A pick that meets nothing gives an empty id, which replaces the earlier
                // selection.
                selected_ = pickAt(runtime, at);
                return true;
            }
            return false;
        // The right button's release is kept from the game wherever it happens, because its press
        // was taken as a pick.
        case SDL_MOUSEBUTTONUP: return e.button.button == SDL_BUTTON_RIGHT || io.WantCaptureMouse;
        case SDL_MOUSEWHEEL: return io.WantCaptureMouse;
        default: return false;
    }
}

// While running, the scale stretches the time handed to the clock: at 2x, a display frame of 1/60
// s counts as 1/30 s. While paused, displaySeconds is not passed on at all, and steps are spent
// one a call: three asked for give 1, 1, 1, then 0. Steps left when the game resumes wait for the
// next pause.
int Inspector::gameFrames(FrameClock& clock, double displaySeconds) {
    if (!paused_) return clock.advance(displaySeconds * double(timeScale_));
    clock.reset();
    const int due = std::min(steps_, 1);
    steps_ -= due;
    return due;
}

// Tries three sources in order and returns the first hit: the layout's own hit test, then any
// laid-out rectangle that contains the point, then the world's pick service. The second lets
// elements be selected that the hit test passes over.
EntityId Inspector::pickAt(Runtime& runtime, glm::vec2 reference) {
    const UiLayout& layout = runtime.uiLayout();
    if (EntityId hit = layout.hitTest(reference)) return hit;
    // Any laid-out element, topmost (last drawn) first, before the world behind the canvas.
    for (auto it = layout.nodes.rbegin(); it != layout.nodes.rend(); ++it)
        if (it->rect.contains(reference)) return it->entity;
    World& world = runtime.world();
    // The service may be unset, and it may find nothing; both end in the empty id.
    if (world.services.pick)
        if (Entity* e = world.services.pick(reference)) return e->id();
    return {};
}

// ---- layout ----------------------------------------------------------------------------------

glm::ivec4 Inspector::gameArea(glm::ivec2 drawable) const {
    // The width follows from the height: at 9:16, a drawable 720 high gives 405. With 1280 across,
    // 875 remain and the panel stands beside the game; with 600, 195 remain, under the minimum, so
    // the game gets the whole drawable.
    const int gameWidth = int(std::lround(float(drawable.y) * kReferenceWidth / kReferenceHeight));
    if (float(drawable.x - gameWidth) < kPanelMinWidth) return {0, 0, drawable.x, drawable.y};
    return {0, 0, gameWidth, drawable.y};
}

// ---- the panel -------------------------------------------------------------------------------

void Inspector::draw(Runtime& runtime, glm::ivec2 drawable, glm::ivec2 windowSize) {
    if (!created_) return;
    ImGuiIO& io = ImGui::GetIO();
    ImGui_ImplOpenGL3_NewFrame();
    if (sdl_) {
        ImGui_ImplSDL2_NewFrame();
    } else {
        // With no SDL backend to fill them in, the sizes and the time step that NewFrame() needs
        // are set here.
        io.DisplaySize = ImVec2(float(windowSize.x), float(windowSize.y));
        io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
        io.DeltaTime = 1.0f / 60.0f;
    }
    ImGui::NewFrame();

    // In window points: the game's share of the drawable scaled to the window.
    const float scale = drawable.x > 0 ? float(windowSize.x) / float(drawable.x) : 1.0f;
    const glm::ivec4 game = gameArea(drawable);
    // With a drawable 2560x1440 in a window 1280x720, the game's 810 pixels become 405 points.
    // When gameArea() gave the game everything, left comes out at the window's right edge, and the
    // panel instead starts at 45% of the width: at 180 in a window 400 wide.
    float left = float(game.z) * scale;
    if (left >= float(windowSize.x) - 1.0f) left = float(windowSize.x) * 0.45f;  // too narrow: over the game
    // Set on every draw, so the panel follows a resized window.
    ImGui::SetNextWindowPos(ImVec2(left, 0.0f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(float(windowSize.x) - left, float(windowSize.y)), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.92f);
    ImGui::Begin("Inspector", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    clockPanel(runtime);
    if (ImGui::CollapsingHeader("Entities", ImGuiTreeNodeFlags_DefaultOpen)) entityTree(runtime);
    if (ImGui::CollapsingHeader("Selected", ImGuiTreeNodeFlags_DefaultOpen)) selectedPanel(runtime);
    if (ImGui::CollapsingHeader("Settings")) settingsPanel(runtime);
    if (ImGui::CollapsingHeader("Trace", ImGuiTreeNodeFlags_DefaultOpen)) tracePanel();
    ImGui::End();

    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void Inspector::clockPanel(Runtime& runtime) {
    const World& world = runtime.world();
    if (ImGui::Button(paused_ ? "Resume" : "Pause")) paused_ = !paused_;
    ImGui::SameLine();
    ImGui::BeginDisabled(!paused_);
    if (ImGui::Button("Step")) step();
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120.0f);
    // The slider edits a copy so that the result passes through setTimeScale(): a value typed into
    // it with Ctrl+click can lie outside the slider's range. On the logarithmic scale 1x sits in
    // the middle, as far from 0.25x as from 4x.
    float scale = timeScale_;
    if (ImGui::SliderFloat("speed", &scale, 0.25f, 4.0f, "%.2fx", ImGuiSliderFlags_Logarithmic)) setTimeScale(scale);
    ImGui::Text("scene %s   t %.3f s   frame %llu", world.currentScene().c_str(), world.time,
                static_cast<unsigned long long>(world.frame));
    ImGui::TextDisabled("right click: pick in the view   F5: reload the scene");
}

namespace {

// Leaves out the defaults to keep rows short: "Door" with tag "Exit" on layer 3 reads "Door  #Exit
// L3", while an untagged one on layer 0 is just "Door".
std::string entityLabel(const Entity& e) {
    std::string label = e.name.empty() ? "(unnamed)" : e.name;
    if (e.tag != "Untagged") label += "  #" + e.tag;
    if (e.layer != 0) label += "  L" + std::to_string(e.layer);
    return label;
}

void entityNode(World& world, Entity& e, EntityId& selected) {
    // The widgets below have the same labels in every row, so the entity's index is what tells
    // them apart for ImGui.
    ImGui::PushID(int(e.id().index));
    bool active = e.activeSelf();
    if (ImGui::Checkbox("##active", &active)) e.setActive(active);
    ImGui::SameLine();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    // A leaf pushes nothing when open, so the TreePop() below must stay under the same
    // childCount() test.
    if (e.childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen;
    if (selected == e.id()) flags |= ImGuiTreeNodeFlags_Selected;
    // The checkbox has already been applied above, so this test and the one before PopStyleColor()
    // agree and the push is matched.
    if (!e.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    const bool open = ImGui::TreeNodeEx("##node", flags, "%s", entityLabel(e).c_str());
    if (!e.activeInHierarchy()) ImGui::PopStyleColor();
    // A click on the arrow opens or closes the row without selecting it.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected = e.id();
    if (open && e.childCount() > 0) {
        for (size_t i = 0; i < e.childCount(); ++i)
            if (Entity* c = e.child(i); c && !c->isDestroyed()) entityNode(world, *c, selected);
        ImGui::TreePop();
    }
    ImGui::PopID();
}

// One field, edited in place where its kind allows.
void fieldEditor(World& world, const FieldInfo& field, void* object, EntityId& selected) {
    if (!field.view) return;
    // The view's address is handed straight to the widgets, so an edit writes into the live object
    // at once, with no setter called.
    const FieldView v = field.view(object);
    const char* name = field.name.c_str();
    using K = FieldView::Kind;
    switch (v.kind) {
        case K::Bool: ImGui::Checkbox(name, static_cast<bool*>(v.address)); break;
        case K::Int: ImGui::DragInt(name, static_cast<int*>(v.address)); break;
        case K::Float: ImGui::DragFloat(name, static_cast<float*>(v.address), 0.01f); break;
        case K::Vec2: ImGui::DragFloat2(name, &static_cast<glm::vec2*>(v.address)->x, 0.01f); break;
        case K::Vec3: ImGui::DragFloat3(name, &static_cast<glm::vec3*>(v.address)->x, 0.01f); break;
        case K::Vec4: ImGui::ColorEdit4(name, &static_cast<glm::vec4*>(v.address)->x, ImGuiColorEditFlags_Float); break;
        case K::Text: ImGui::InputText(name, static_cast<std::string*>(v.address)); break;
        // References are shown, not edited; an id that no longer resolves reads "none".
        case K::Reference: {
            const Entity* target = world.get(v.target);
            ImGui::Text("%s: %s", name, target ? target->path().c_str() : "none");
            if (target) {
                ImGui::SameLine();
                // Several reference fields can each have a "go" button, so the field's name keeps
                // their ids distinct.
                ImGui::PushID(name);
                if (ImGui::SmallButton("go")) selected = v.target;
                ImGui::PopID();
            }
            break;
        }
        case K::List: ImGui::Text("%s: a list of %zu", name, v.count); break;
        case K::Other: ImGui::TextDisabled("%s", name); break;
    }
}

}  // namespace

void Inspector::entityTree(Runtime& runtime) {
    World& world = runtime.world();
    ImGui::BeginChild("tree", ImVec2(0.0f, ImGui::GetContentRegionAvail().y * 0.34f), true);
    for (EntityId root : world.roots())
        if (Entity* e = world.get(root); e && !e->isDestroyed()) entityNode(world, *e, selected_);
    ImGui::EndChild();
}

void Inspector::selectedPanel(Runtime& runtime) {
    World& world = runtime.world();
    // Looked up anew from the id on each draw, so an entity that has gone since it was selected
    // leads to the hint below. The pointer is kept for the rest of the panel: when a "go" button
    // changes selected_, the new entity shows from the next draw.
    Entity* e = world.get(selected_);
    if (!e || e->isDestroyed()) {
        ImGui::TextDisabled("nothing selected: click one in the tree, or right click it in the view");
        return;
    }
    ImGui::Text("%s", e->path().c_str());
    ImGui::PushID("selected");
    bool active = e->activeSelf();
    if (ImGui::Checkbox("active", &active)) e->setActive(active);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(90.0f);
    ImGui::InputText("tag", &e->tag);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(70.0f);
    ImGui::InputInt("layer", &e->layer, 0);
    if (ImGui::TreeNodeEx("Transform", ImGuiTreeNodeFlags_DefaultOpen)) {
        ImGui::DragFloat3("position", &e->localPosition.x, 0.01f);
        // The angles are a copy, written back only when dragged, so an untouched rotation is not
        // converted there and back on every draw.
        glm::vec3 euler = e->localEuler();
        if (ImGui::DragFloat3("rotation", &euler.x, 0.5f)) e->setLocalEuler(euler);
        ImGui::DragFloat3("scale", &e->localScale.x, 0.01f);
        ImGui::TreePop();
    }
    for (int k = 0; k < int(ComponentKind::Count); ++k) {
        const ComponentKind kind = ComponentKind(k);
        // Null when the entity has no component of this kind.
        void* data = e->component(kind);
        if (!data) continue;
        if (ImGui::TreeNode(componentName(kind))) {
            for (const FieldInfo& f : componentFields(kind)) fieldEditor(world, f, data, selected_);
            ImGui::TreePop();
        }
    }
    for (const auto& b : e->behaviours()) {
        const BehaviourType& type = b->type();
        // Identified by address, since one entity may carry two behaviours of the same type.
        ImGui::PushID(b.get());
        if (ImGui::TreeNodeEx(type.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            bool enabled = b->enabled();
            if (ImGui::Checkbox("enabled", &enabled)) b->setEnabled(enabled);
            void* object = type.object(*b);
            for (const FieldInfo& f : type.fields) fieldEditor(world, f, object, selected_);
            ImGui::TreePop();
        }
        ImGui::PopID();
    }
    ImGui::PopID();
}

void Inspector::settingsPanel(Runtime& runtime) {
    SettingsStore* store = runtime.world().services.settings;
    if (!store) return;
    if (ImGui::BeginTable("settings", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV)) {
        for (const std::string& key : store->keys()) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(key.c_str());
            ImGui::TableNextColumn();
            ImGui::PushID(key.c_str());
            ImGui::SetNextItemWidth(-1.0f);
            // The text decides the editor: a key whose getString() is empty is shown as a number
            // through getInt().
            std::string text = store->getString(key);
            if (!text.empty()) {
                // The store is written on Enter, not at each keystroke, so half-typed values do
                // not reach it. ImGui keeps the typing in its own buffer while `text` is read
                // afresh on each draw.
                if (ImGui::InputText("##v", &text, ImGuiInputTextFlags_EnterReturnsTrue)) store->setString(key, text);
            } else {
                int value = store->getInt(key);
                if (ImGui::InputInt("##v", &value, 1, 10, ImGuiInputTextFlags_EnterReturnsTrue)) store->setInt(key, value);
            }
            ImGui::PopID();
        }
        // EndTable() belongs inside the test, unlike EndChild(), which is called whatever
        // BeginChild() returned.
        ImGui::EndTable();
    }
}

void Inspector::tracePanel() {
    ImGui::BeginChild("trace", ImVec2(0.0f, 0.0f), true, ImGuiWindowFlags_HorizontalScrollbar);
    for (const std::string& line : trace_) ImGui::TextUnformatted(line.c_str());
    // Scrolls just when lines have arrived, so older ones can be read while the trace is quiet.
    // With the header closed this does not run, and the flag waits until it is opened.
    if (traceGrew_) ImGui::SetScrollHereY(1.0f);  // follow the newest line
    traceGrew_ = false;
    ImGui::EndChild();
}

}  // namespace engine
