// A surface as a link: the address's fragment holds the scene's keys (the
// options of quorvane-render without their dashes) for the fields that differ
// from their defaults, the look's choices that differ from the designed ones
// (their keys and texts a scene file's, the hidden axis ribbon as no-axis),
// and the title when there is one:
//   #x=sin(r)*(1+s)&z=r&alpha=45&grid=160,40&no-axis&shading=smooth&colour=z&palette=magma&front=%23336699&title=Torus
// A value is percent-encoded where it must be, and no more, so that it stays
// readable. A fragment is read back into a scene file's text, so the same
// rules check it as check a file.

// Characters a fragment may hold as they are, beyond encodeURIComponent's:
// "+", "/", ",", ":", "@", ";", "$" and "?".
const Readable = { "%2B": "+", "%2F": "/", "%2C": ",", "%3A": ":", "%40": "@", "%3B": ";", "%24": "$", "%3F": "?" };

function encodeValue(text) {
  return encodeURIComponent(text).replace(/%(2B|2F|2C|3A|40|3B|24|3F)/gi, (m) => Readable[m.toUpperCase()]);
}

// The hidden ribbon's word in a link, as quorvane-render's option.
const NoAxis = "no-axis";

// The fragment (without "#") for the given texts by field name, the look
// ([{key, text, designed}], as the core gives it) and the title; "" when all
// are the defaults and there is no title.
export function linkOfTexts(fields, texts, title = "", look = []) {
  const parts = [];
  for (const f of fields)
    if (texts[f.name] !== f.default) parts.push(`${f.key}=${encodeValue(texts[f.name])}`);
  for (const { key, text, designed } of look)
    if (!designed) parts.push(key === "axis" && text === "hidden" ? NoAxis : `${key}=${encodeValue(text)}`);
  if (title) parts.push(`title=${encodeValue(title)}`);
  return parts.join("&");
}

// The scene file's text of a fragment, as {json}, or {error} when the
// fragment is not a list of key=value pairs (and no-axis) with each key once
// and each a field's, the look's (lookKeys) or the title's or description's.
// The values are the scene file's reader's to judge.
export function sceneOfLink(fields, lookKeys, fragment) {
  const known = new Set(fields.map((f) => f.key).concat(lookKeys, "title", "description"));
  const seen = new Set();
  const members = ['"quorvane-scene": 2'];
  for (const part of fragment.split("&")) {
    if (part === "") continue;
    let key, value;
    if (part === NoAxis) {
      [key, value] = ["axis", "hidden"];
    } else {
      const eq = part.indexOf("=");
      if (eq <= 0) return { error: `"${part}" is not key=value` };
      try {
        key = decodeURIComponent(part.slice(0, eq));
        value = decodeURIComponent(part.slice(eq + 1));
      } catch {
        return { error: `"${part}" is not percent-encoded text` };
      }
    }
    if (seen.has(key)) return { error: key === "axis" ? `"axis" (or ${NoAxis}) is given twice` : `"${key}" is given twice` };
    seen.add(key);
    if (!known.has(key)) return { error: `"${key}" is not a field of the panel nor a choice of the look` };
    members.push(`${JSON.stringify(key)}: ${JSON.stringify(value)}`);
  }
  return { json: `{${members.join(", ")}}` };
}
