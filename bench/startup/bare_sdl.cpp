/* The floor of the start-up probe: an SDL program that only creates a window and a renderer
 * and presents twice (a picture of many colours, so the probe sees it), then waits to be ended. */
#include <SDL.h>

int main(int argc, char **argv)
{
    (void)argc;
    (void)argv;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window *window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 500, 0);
    if (!window) return 1;
    SDL_Renderer *renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return 1;
    for (int frame = 0; frame < 2; ++frame) {
        for (int band = 0; band < 32; ++band) {
            SDL_SetRenderDrawColor(renderer, (Uint8)(band * 8), (Uint8)(255 - band * 8), (Uint8)(band * 3), 255);
            const SDL_Rect r = {band * 20, 0, 20, 500};
            SDL_RenderFillRect(renderer, &r);
        }
        SDL_RenderPresent(renderer);
    }
    for (;;) {
        SDL_Event e;
        if (SDL_WaitEvent(&e) && e.type == SDL_QUIT) break;
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
