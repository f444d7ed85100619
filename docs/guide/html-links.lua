-- Links between the guide's Markdown pages lead to their HTML pages once
-- pandoc has made them: page.md becomes page.html, a folder's README.md its
-- index.html, and a picture of the examples folder is found among the
-- guide's figures, where the build copies it.
local function html(target)
  if target:match('^%a[%w+.-]*:') then
    return target  -- a web address: as it is
  end
  local path, fragment = target:match('^([^#]*)(#?.*)$')
  if path:match('README%.md$') then
    path = path:gsub('README%.md$', 'index.html')
  elseif path:match('%.md$') then
    path = path:gsub('%.md$', '.html')
  end
  path = path:gsub('^%.%./%.%./examples/', 'figures/')
  return path .. fragment
end

function Link(el)
  el.target = html(el.target)
  return el
end

function Image(el)
  el.src = html(el.src)
  return el
end
