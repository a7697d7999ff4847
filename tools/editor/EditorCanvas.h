// The editor's map: the ground, the grid and the play area's edge, place names, every unit with
// its own picture, routes with their orders, trigger areas, spawners and the player's start,
// drawn into an ImGui draw list.
#pragma once

#include <imgui.h>

#include <string>
#include <vector>

#include "EditorModel.h"
#include "EditorTexts.h"

// Where the map is seen from: map pixels at the centre of the view and screen pixels per map pixel.
struct TCamera {
    double CenterX = 4500, CenterY = 4500;
    double Zoom = 0.08;
    ImVec2 Origin{0, 0}, Size{800, 600};     // the view on the screen

    ImVec2 ToScreen(double x, double y) const
    {
        return ImVec2(float(Origin.x + Size.x / 2 + (x - CenterX) * Zoom), float(Origin.y + Size.y / 2 + (y - CenterY) * Zoom));
    }
    void ToMap(ImVec2 p, int& x, int& y) const
    {
        x = int((p.x - Origin.x - Size.x / 2) / Zoom + CenterX + (p.x >= 0 ? 0.5 : -0.5));
        y = int((p.y - Origin.y - Size.y / 2) / Zoom + CenterY + 0.5);
    }
};

// A picture frame on a texture.
struct TFrameImage {
    ImTextureID Texture = nullptr;
    ImVec2 Uv0{0, 0}, Uv1{1, 1};
    float Width = 0, Height = 0;     // map pixels
};

// What the canvas draws pictures with (textures made by the window; a benchmark may give none).
class TPictureSource {
public:
    virtual ~TPictureSource() = default;
    // The whole ground at a low resolution.
    virtual TFrameImage Ground() const = 0;
    // One 300 px chip of the ground at full resolution (or no texture).
    virtual TFrameImage Chip(int chip) const = 0;
    // A unit's picture at a heading (degrees, 0 east, clockwise).
    virtual TFrameImage Unit(const std::string& keyword, int headingDegrees) const = 0;
};

struct TPlace {
    std::string Name;
    std::vector<ImVec2> Points;      // map pixels
};

// The places of data/map/places.txt ("name x,y x,y ... # comment").
std::vector<TPlace> ReadPlaces(const std::string& text);

// The region map's chip numbers, column by column (as a mission record keeps them).
struct TCanvasInput {
    const TEditorModel* Model = nullptr;
    const uint8_t* TileMap = nullptr;
    const std::vector<std::string>* Selection = nullptr;
    const std::vector<TPlace>* Places = nullptr;
    int ProblemLine = 0;             // the line of the problem chosen in the list (its culprit is marked)
    bool Grid = true, Names = true;
    // The words on the map in the author's language (null: as written). The places' names are
    // looked up by their address: Places stays as read while the editor runs.
    const TEditorTexts* Texts = nullptr;
};

void DrawMission(ImDrawList& draw, const TCamera& camera, const TCanvasInput& input, const TPictureSource& pictures);

// Colours and marks of route orders, shared with the properties panel.
const char* RouteOrderMark(int order);    // "↺", "✖", ...
const char* RouteOrderWord(int order);    // the word beside the mark on the map (Japanese), or ""
const char* RouteOrderName(int order);    // Japanese name of the order
