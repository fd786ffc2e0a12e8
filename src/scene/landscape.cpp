#include "scene/landscape.h"

#include "scene/scene.h"

namespace zav {

// A layer below 8 mostly shows its own four values 2i..2i+3; one time in four it may take any
// value from 2i up, drawing again when that lands on 20 or 21. The two front layers take 16..19.
int16_t choose_column(Scene& scene, int layer) {
  const int low = column_values(layer).lowest;
  if (layer >= 8) return static_cast<int16_t>(low + random_word(scene.random) % 4);
  if (random_word(scene.random) % 4 != 0) {
    return static_cast<int16_t>(low + random_word(scene.random) % 4);
  }
  int value = low + random_word(scene.random) % 16;
  if (value > column_values(layer).highest) value = low + random_word(scene.random) % 4;
  return static_cast<int16_t>(value);
}

void landscape_init(Scene& scene) {
  for (int i = 0; i < layer_count; ++i) {
    for (int j = 0; j < LayerTable[i].columns; ++j) {
      scene.column_value[i][j] = choose_column(scene, i);
    }
  }
  scene.layer_scroll.fill(0);
}

void landscape_draw(Scene& scene, int16_t page) {
  for (int i = 0; i < layer_count; ++i) {
    const LayerRow& row = LayerTable[i];
    auto& columns = scene.column_value[i];
    int16_t& scroll = scene.layer_scroll[i];

    wanderer_draw(scene, page, static_cast<int16_t>(i));
    for (int j = 0; j < row.columns; ++j) {
      const int16_t v = columns[j];
      scene_draw(scene, static_cast<uint16_t>(scroll + j * row.width),
                 static_cast<uint16_t>(column_top(i, v)),
                 static_cast<uint16_t>(v + first_landscape_pattern));
    }

    // Seen from the next frame on: this frame was drawn with the offset the last one left.
    scroll = static_cast<int16_t>(scroll + row.speed);
    if (scroll >= row.width) {
      scroll = static_cast<int16_t>(scroll - row.width);
      for (int j = row.columns - 1; j >= 1; --j) columns[j] = columns[j - 1];
      columns[0] = choose_column(scene, i);
    }
  }
}

}  // namespace zav
