-- SPDX-FileCopyrightText: 2026 The Mirelo developers
-- SPDX-License-Identifier: MIT

-- wrk script: POSTs one report of 50 data sources, as an application would send it, and
-- prints the run's figures on one line for run-load.sh. MIRELO_LOAD_PAD=N adds a member of
-- N bytes to the report (for large reports).

local function object(fields)
  local parts = {}
  for _, field in ipairs(fields) do
    parts[#parts + 1] = string.format('"%s": %s', field[1], field[2])
  end
  return "{ " .. table.concat(parts, ", ") .. " }"
end

local sources = {
  { "applicationVersion", object({ { "value", '"2.4.1"' } }) },
  { "compiler", object({ { "type", '"GCC"' }, { "version", '"12.2"' } }) },
  { "cpu", object({ { "architecture", '"x86_64"' }, { "count", "8" } }) },
  { "locale", object({ { "language", '"German"' }, { "region", '"Germany"' } }) },
  { "platform", object({ { "os", '"debian"' }, { "version", '"12"' } }) },
  { "qpa", object({ { "name", '"xcb"' } }) },
  { "qtVersion", object({ { "value", '"6.4.2"' } }) },
  { "screens", '[ { "dpi": 96, "height": 1080, "width": 1920, "devicePixelRatio": 1 }, { "dpi": 144, "height": 1440, "width": 2560, "devicePixelRatio": 1.5 } ]' },
  { "startCount", object({ { "value", "42" } }) },
  { "usageTime", object({ { "value", "86400" } }) },
}
for i = #sources + 1, 50 do
  sources[#sources + 1] = { string.format("feature%02d", i),
    object({ { "Inbox", "0.5" }, { "Drafts", "0.25" }, { "Sent", "0.25" } }) }
end

local pad = tonumber(os.getenv("MIRELO_LOAD_PAD") or "0")
if pad > 0 then
  sources[#sources + 1] = { "pad", object({ { "value", '"' .. string.rep("x", pad) .. '"' } }) }
end
wrk.method = "POST"
wrk.body = object(sources)
wrk.headers["Content-Type"] = "application/json"
wrk.headers["User-Agent"] = "Vantora/6.3.0"

function done(summary, latency, requests)
  local errors = summary.errors
  io.write(string.format(
    "RESULT requests=%d duration_us=%d p50_us=%d p99_us=%d non2xx=%d socket_errors=%d body_bytes=%d\n",
    summary.requests, summary.duration, latency:percentile(50), latency:percentile(99), errors.status,
    errors.connect + errors.read + errors.write + errors.timeout, #(wrk.body or "")))
end
