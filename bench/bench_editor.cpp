// The mission editor's own drawing of the whole map with 256 units and their routes: the draw
// lists and picture look-ups of one frame, without the present (the window's renderer does that);
// opening a mission; a step of a briefing label's drag.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include "BriefingPreview.h"
#include "EditorCanvas.h"
#include "EditorModel.h"
#include "MissionBuilder.h"

namespace {

// Pictures as a window would give them: a texture per unit kind (any non-null handle will do here).
struct TBenchPictures : TPictureSource {
    TFrameImage Ground() const override { return {reinterpret_cast<ImTextureID>(1), {0, 0}, {1, 1}, 9000, 9000}; }
    TFrameImage Chip(int chip) const override { return {reinterpret_cast<ImTextureID>(intptr_t(100 + chip)), {0, 0}, {1, 1}, 300, 300}; }
    TFrameImage Unit(const std::string& keyword, int heading) const override
    {
        const float frame = float(heading / 5) / 72.0f;
        return {reinterpret_cast<ImTextureID>(intptr_t(10 + keyword.size())), {frame, 0}, {frame + 1.0f / 72, 1}, 80, 80};
    }
};

// 256 units of every kind spread over the map, each with a route of eight points.
TEditorModel& BigMission()
{
    static TEditorModel* model = [] {
        auto* m = new TEditorModel(PrepareBuildFrom(std::vector<uint8_t>(900, 3), {"movrak1"}));
        const char* kinds[] = {"SPITFIRE", "M3", "AF_TRUCK", "TAIKU_MG", "C47", "LONGTENT", "155MMHOU", "P40"};
        m->Begin();
        for (int i = 0; i < 256; ++i) {
            const int x = 300 + (i % 16) * 540, y = 300 + (i / 16) * 540;
            const std::string s = m->AddUnit(kinds[i % 8], x, y);
            std::vector<TRoutePoint> route;
            for (int k = 0; k < 8; ++k) route.push_back({k == 7 ? 0 : 1, x + (k % 3) * 120, y + (k / 3) * 120});
            m->SetRoute(s, route);
        }
        m->Commit();
        return m;
    }();
    return *model;
}

void BM_EditorDrawWholeMap(benchmark::State& state)
{
    TEditorModel& model = BigMission();
    IMGUI_CHECKVERSION();
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1600, 1000);
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;   // as the SDL_Renderer back end
    io.DeltaTime = 1.0f / 60;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    const TBenchPictures pictures;
    const std::vector<std::string> selection = {"UNIT3", "UNIT40"};
    const std::vector<uint8_t> tiles(900, 3);
    TCamera camera;
    camera.Size = ImVec2(1000, 1000);
    camera.Zoom = 1000.0 / 9700;
    TCanvasInput input;
    input.Model = &model;
    input.TileMap = tiles.data();
    input.Selection = &selection;
    for (auto _ : state) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(1000, 1000));
        ImGui::Begin("map");
        DrawMission(*ImGui::GetWindowDrawList(), camera, input, pictures);
        ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    }
    state.counters["vertices"] = ImGui::GetDrawData()->TotalVtxCount;
    ImGui::DestroyContext(context);
}
BENCHMARK(BM_EditorDrawWholeMap)->Unit(benchmark::kMillisecond);

// Opening a mission: the script read, the units listed and the builder's checks run.
void BM_EditorOpenBuiltInMission(benchmark::State& state)
{
    TEditorModel model(PrepareBuild(std::string(MOVRAK_GAME_DIR) + "/../gen/tilemap.bin", std::string(MOVRAK_GAME_DIR) + "/mapimg.dat"));
    std::string message;
    for (auto _ : state) benchmark::DoNotOptimize(model.Open(std::string(MOVRAK_SOURCE_DIR) + "/data/missions/5.msr", message));
}
BENCHMARK(BM_EditorOpenBuiltInMission)->Unit(benchmark::kMillisecond);

// One step of a label's drag on the briefing preview: the label moved in the script, then the
// picture painted again with every label in the game's font.
void BM_EditorBriefingLabelDragStep(benchmark::State& state)
{
    TEditorModel model(PrepareBuild(std::string(MOVRAK_GAME_DIR) + "/../gen/tilemap.bin", std::string(MOVRAK_GAME_DIR) + "/mapimg.dat"));
    std::string message;
    if (!model.Open(std::string(MOVRAK_SOURCE_DIR) + "/data/missions/1.msr", message)) state.SkipWithError("1.msr");
    TImageList pictures;
    pictures.LoadFromFile(std::string(MOVRAK_GAME_DIR) + "/mapimg.dat");
    TTextRenderer text;
    TBriefingPreview preview(pictures, text, nullptr);
    const TTranslation japanese;
    preview.Update(model, japanese);
    const TLabelRoom room = preview.RoomFor(2);
    model.Begin();
    int step = 0;
    for (auto _ : state) {
        model.MoveLabel(2, 40 + step % 100, 60 + step % 80, room);
        benchmark::DoNotOptimize(preview.Update(model, japanese));
        ++step;
    }
    model.Commit();
}
BENCHMARK(BM_EditorBriefingLabelDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace

#include "Replay/ReplayRecorder.h"

namespace {

// What recording adds to a frame: the input state (changing every few frames), a key event now
// and then, and the frame's lag.
void BM_ReplayRecordFrame(benchmark::State& state)
{
    TReplayRecorder recorder;
    recorder.Start(TReplayInfo{}, std::string(399796, 'm'));
    uint64_t frame = 0;
    for (auto _ : state) {
        if (frame % 10 == 0) recorder.Key(frame % 20 == 0, 32, false, false, false);
        recorder.Frame(frame % 3 == 0 ? 16 : 17, (frame / 7) % 16);
        if (++frame == 36000) {
            state.PauseTiming();
            recorder.Start(TReplayInfo{}, std::string(399796, 'm'));
            frame = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_ReplayRecordFrame);

}  // namespace
