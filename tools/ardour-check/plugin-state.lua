-- Reads and edits Quorvin's own state where a saved Ardour session keeps it:
--   VST3: base64 in the session file's <chunk>, in the .vstpreset layout ("VST3" header, chunks, a "List" of
--         them), whose "Comp" chunk is the component state;
--   LV2:  the plug-in's state.ttl beside the session, whose state holds the JUCE client's "StateString"
--         property, a string in JUCE's own base64 ("<size>.<characters>", six bits a character, least
--         significant first).
-- Either way Quorvin's state leads: magic 0x21324356, its XML's length (4 bytes, little-endian), the XML and a
-- zero byte; whatever the plug-in client keeps after it is kept as it is.
local state = {}

local magic = 0x21324356
local alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
local digit = {}
for i = 1, #alphabet do digit[alphabet:byte(i)] = i - 1 end

local standard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
local standard_digit = {}
for i = 1, #standard do standard_digit[standard:byte(i)] = i - 1 end

function state.base64_encode(bytes)
	local out = {}
	for i = 1, #bytes, 3 do
		local a, b, c = bytes:byte(i, i + 2)
		local n = (a << 16) | ((b or 0) << 8) | (c or 0)
		local four = {}
		for j = 1, 4 do
			local v = (n >> (6 * (4 - j))) & 63
			four[j] = standard:sub(v + 1, v + 1)
		end
		if not c then four[4] = "=" end
		if not b then four[3] = "=" end
		out[#out + 1] = table.concat(four)
	end
	return table.concat(out)
end

function state.base64_decode(text)
	local bytes, n, bits = {}, 0, 0
	for i = 1, #text do
		local v = standard_digit[text:byte(i)]
		if v then
			n, bits = (n << 6) | v, bits + 6
			if bits >= 8 then
				bits = bits - 8
				bytes[#bytes + 1] = string.char((n >> bits) & 0xFF)
			end
		end
	end
	return table.concat(bytes)
end

function state.juce_base64_encode(bytes)
	local out, n = {}, #bytes
	for i = 0, (n * 8 + 5) // 6 - 1 do
		local bit = i * 6
		local at, shift = bit >> 3, bit & 7
		local value = bytes:byte(at + 1) >> shift
		if shift > 2 and at + 2 <= n then value = value | (bytes:byte(at + 2) << (8 - shift)) end
		out[#out + 1] = alphabet:sub((value & 63) + 1, (value & 63) + 1)
	end
	return n .. "." .. table.concat(out)
end

function state.juce_base64_decode(text)
	local size, body = text:match("^(%d+)%.(.*)$")
	assert(size, "not JUCE base64")
	size = tonumber(size)
	local bytes = {}
	for i = 1, size do bytes[i] = 0 end
	for i = 1, #body do
		local value = digit[body:byte(i)]
		assert(value, "not JUCE base64")
		local bit = (i - 1) * 6
		local at, shift = bit >> 3, bit & 7
		if at < size then bytes[at + 1] = bytes[at + 1] | ((value << shift) & 0xFF) end
		if shift > 2 and at + 1 < size then bytes[at + 2] = bytes[at + 2] | (value >> (8 - shift)) end
	end
	local chunks = {}
	for i = 1, size, 4096 do chunks[#chunks + 1] = string.char(table.unpack(bytes, i, math.min(size, i + 4095))) end
	return table.concat(chunks)
end

-- Quorvin's XML from a plug-in state, and a function that puts an edited XML back in its place.
local function split_state(blob)
	local head, length = string.unpack("<I4I4", blob)
	assert(head == magic and #blob >= 9 + length, "not Quorvin's state")
	return blob:sub(9, 8 + length), function(xml)
		return string.pack("<I4I4", magic, #xml) .. xml .. "\0" .. blob:sub(10 + length)
	end
end

-- The .vstpreset's chunks {id, data} in file order, and the class ID.
local function read_vstpreset(bytes)
	local tag, _, class, list = string.unpack("<c4I4c32i8", bytes)
	assert(tag == "VST3" and bytes:sub(list + 1, list + 4) == "List", "not a .vstpreset")
	local count = string.unpack("<I4", bytes, list + 5)
	local chunks = {}
	for i = 0, count - 1 do
		local id, offset, size = string.unpack("<c4i8i8", bytes, list + 9 + i * 20)
		chunks[#chunks + 1] = {id = id, data = bytes:sub(offset + 1, offset + size)}
	end
	return chunks, class
end

local function write_vstpreset(chunks, class)
	local header = 4 + 4 + 32 + 8
	local data, list, offset = {}, {}, header
	for _, c in ipairs(chunks) do
		data[#data + 1] = c.data
		list[#list + 1] = string.pack("<c4i8i8", c.id, offset, #c.data)
		offset = offset + #c.data
	end
	return string.pack("<c4I4c32i8", "VST3", 1, class, offset) .. table.concat(data)
		.. "List" .. string.pack("<I4", #chunks) .. table.concat(list)
end

local state_string = '(StateString>%s*")([^"]*)(")'

-- Calls edit(xml) on Quorvin's XML in a .vstpreset's bytes and returns the new bytes.
function state.edit_vstpreset(bytes, edit)
	local chunks, class = read_vstpreset(bytes)
	for _, c in ipairs(chunks) do
		if c.id == "Comp" then
			local xml, put = split_state(c.data)
			c.data = put(edit(xml) or xml)
			return write_vstpreset(chunks, class)
		end
	end
	error("no component state in the VST3 state")
end

-- Calls edit(xml) on Quorvin's XML in an LV2 state.ttl's text and returns the new text.
function state.edit_lv2_state(text, edit)
	local _, encoded = text:match(state_string)
	assert(encoded, "no StateString in the LV2 state")
	local xml, put = split_state(state.juce_base64_decode(encoded))
	local replaced = state.juce_base64_encode(put(edit(xml) or xml))
	return (text:gsub(state_string, function(open, _, close) return open .. replaced .. close end))
end

-- Calls edit(xml) on Quorvin's XML in the session `name` saved in `folder`, which holds Quorvin as its only
-- VST3 or LV2 plug-in, and writes back what edit returns (nil: nothing is written).
function state.edit_session(folder, name, edit)
	local changed = false
	local function edit_once(xml)
		local edited = edit(xml)
		changed = edited ~= nil
		return edited
	end
	local file = folder .. "/" .. name .. ".ardour"
	local session = state.read_file(file)
	local _, chunks = session:gsub("<chunk>", "")
	if chunks > 0 then
		assert(chunks == 1, "more than one VST3 state in the session")
		local chunk = session:match("<chunk>([^<]*)</chunk>")
		local edited = state.base64_encode(state.edit_vstpreset(state.base64_decode(chunk), edit_once))
		if not changed then return end
		state.write_file(file, (session:gsub("<chunk>[^<]*</chunk>", function() return "<chunk>" .. edited .. "</chunk>" end)))
		return
	end
	local id = session:match('<Processor id="(%d+)"[^>]*type="lv2"')
	local dir = session:match('<lv2 [^>]*state%-dir="([^"]*)"')
	assert(id and dir, "no VST3 or LV2 state in the session")
	local ttl = string.format("%s/plugins/%s/%s/state.ttl", folder, id, dir)
	local edited = state.edit_lv2_state(state.read_file(ttl), edit_once)
	if changed then state.write_file(ttl, edited) end
end

-- An attribute of the root <state> element (a setting: "timeline", "keyMode", ...), or nil.
function state.attribute(xml, name)
	local tag = xml:match("<state%f[%s/>][^>]*")
	return tag and tag:match("%s" .. name .. '="([^"]*)"')
end

function state.with_attribute(xml, name, value)
	local from, to = xml:find("<state%f[%s/>][^>]*")
	assert(from, "no <state> element")
	local tag = xml:sub(from, to)
	local edited, n = tag:gsub("(%s" .. name .. '=")[^"]*(")', "%1" .. value .. "%2")
	if n == 0 then edited = "<state " .. name .. '="' .. value .. '"' .. tag:sub(7) end
	return xml:sub(1, from - 1) .. edited .. xml:sub(to + 1)
end

-- The state's root element (its settings) over the pattern a preset file's text holds.
function state.with_pattern(xml, preset)
	local _, root_end = xml:find("<state%f[%s/>][^>]*>")
	local _, preset_root_end = preset:find("<state%f[%s/>][^>]*>")
	assert(root_end and preset_root_end, "no <state> element")
	return xml:sub(1, root_end) .. preset:sub(preset_root_end + 1)
end

function state.read_file(path)
	local f = assert(io.open(path, "rb"))
	local text = f:read("a")
	f:close()
	return text
end

function state.write_file(path, text)
	local f = assert(io.open(path, "wb"))
	f:write(text)
	f:close()
end

return state
