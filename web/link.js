// A surface as a link: the address's fragment holds the scene's keys (the
// options of quorvane-render without their dashes) for the fields that differ
// from their defaults, the picture's options that differ from the designed
// drawing's (grid, depth, no-axis), and the title when there is one:
//   #x=sin(r)*(1+s)&z=r&alpha=45&grid=160,40&no-axis&title=Torus
// A value is percent-encoded where it must be, and no more, so that it stays
// readable. A fragment is read back into a scene file's text, so the same
// rules check it as check a file.

// Characters a fragment may hold as they are, beyond encodeURIComponent's:
// "+", "/", ",", ":", "@", ";", "$" and "?".
const Readable = { "%2B": "+", "%2F": "/", "%2C": ",", "%3A": ":", "%40": "@", "%3B": ";", "%24": "$", "%3F": "?" };

function encodeValue(text) {
  return encodeURIComponent(text).replace(/%(2B|2F|2C|3A|40|3B|24|3F)/gi, (m) => Readable[m.toUpperCase()]);
}

// The picture's options of the designed drawing.
export const DesignedOptions = { grid: "80,20", axis: true, depth: "sort" };

// The fragment (without "#") for the given texts by field name and picture
// options; "" when all are the defaults and there is no title.
export function linkOfTexts(fields, texts, title = "", options = DesignedOptions) {
  const parts = [];
  for (const f of fields)
    if (texts[f.name] !== f.default) parts.push(`${f.key}=${encodeValue(texts[f.name])}`);
  if (options.grid !== DesignedOptions.grid) parts.push(`grid=${encodeValue(options.grid)}`);
  if (options.depth !== DesignedOptions.depth) parts.push(`depth=${encodeValue(options.depth)}`);
  if (!options.axis) parts.push("no-axis");
  if (title) parts.push(`title=${encodeValue(title)}`);
  return parts.join("&");
}

// The scene file's text of a fragment and its picture options, as {json,
// options}, or {error} when the fragment is not a list of key=value pairs
// (and no-axis) with each key once.
export function sceneOfLink(fields, fragment) {
  const known = new Set(fields.map((f) => f.key).concat("title", "description"));
  const seen = new Set();
  const members = ['"quorvane-scene": 1'];
  const options = { ...DesignedOptions };
  for (const part of fragment.split("&")) {
    if (part === "") continue;
    if (part === "no-axis") {
      if (!options.axis) return { error: '"no-axis" is given twice' };
      options.axis = false;
      continue;
    }
    const eq = part.indexOf("=");
    if (eq <= 0) return { error: `"${part}" is not key=value` };
    let key, value;
    try {
      key = decodeURIComponent(part.slice(0, eq));
      value = decodeURIComponent(part.slice(eq + 1));
    } catch {
      return { error: `"${part}" is not percent-encoded text` };
    }
    if (seen.has(key)) return { error: `"${key}" is given twice` };
    seen.add(key);
    if (key === "grid" || key === "depth") options[key] = value;
    else if (!known.has(key)) return { error: `"${key}" is not a field of the panel` };
    else members.push(`${JSON.stringify(key)}: ${JSON.stringify(value)}`);
  }
  return { json: `{${members.join(", ")}}`, options };
}
