// Writes the gallery the page's Examples list: every scene of a folder as
// {file, title, description, text}, sorted by title as the program's menu is.
// Usage: node make-gallery.mjs SCENE_DIR OUTPUT.json
import { readFileSync, readdirSync, writeFileSync } from "node:fs";
import { basename, join } from "node:path";

const [dir, output] = process.argv.slice(2);
const gallery = readdirSync(dir)
  .filter((f) => f.endsWith(".quorvane"))
  .map((file) => {
    const text = readFileSync(join(dir, file), "utf8");
    const scene = JSON.parse(text);
    return { file, title: scene.title || basename(file, ".quorvane"), description: scene.description ?? "", text };
  })
  .sort((a, b) => (a.title < b.title ? -1 : a.title > b.title ? 1 : 0));
writeFileSync(output, JSON.stringify(gallery));
