// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

'use strict';

// The dashboard of one product. Everything that comes from the server is put into the
// page as text (textContent, option labels, chart labels), never as markup. The admin
// token lives in this tab's sessionStorage only and travels in the Authorization header.
(() => {
  const tokenKey = 'mirelo.adminToken';
  const preferredSources = ['applicationVersion', 'platform', 'qtVersion', 'screens'];
  const daysShownAtLeast = 14;
  const valuesShownAtMost = 15;
  const labelLength = 40;
  const labelLines = 3;
  const palette = ['#2f6fdf', '#e07b39', '#3aa776', '#b65fc8', '#d4a72c', '#d2506b', '#4ab3c4', '#7a8699'];

  const element = id => document.getElementById(id);
  const charts = {};
  let product = '';
  let source = preferredSources[0];

  class TokenRefused extends Error {}

  function setState(state) {
    document.body.dataset.state = state;
  }

  function showStatus(text, isError) {
    const status = element('status');
    status.textContent = text;
    status.classList.toggle('error', Boolean(isError));
  }

  function show(id, visible) {
    element(id).hidden = !visible;
  }

  function token() {
    return sessionStorage.getItem(tokenKey) || '';
  }

  // A token handed over in the fragment ("#token=..."), which the browser never sends,
  // is kept and then removed from the address so that it stays out of the history.
  function takeTokenFromFragment() {
    const fragment = new URLSearchParams(location.hash.slice(1));
    const handedOver = fragment.get('token');
    if (handedOver === null)
      return;
    if (handedOver)
      sessionStorage.setItem(tokenKey, handedOver);
    history.replaceState(null, '', location.pathname + location.search);
  }

  function updateAddress() {
    const query = new URLSearchParams();
    if (product)
      query.set('product', product);
    if (source !== preferredSources[0])
      query.set('source', source);
    const search = query.toString();
    history.replaceState(null, '', location.pathname + (search ? '?' + search : ''));
  }

  async function api(path) {
    const response = await fetch('../api/' + path, {
      headers: { 'Authorization': 'Bearer ' + token(), 'Accept': 'application/json' },
      cache: 'no-store',
      credentials: 'omit',
    });
    // 403 means the server has no token at all; its message says so.
    if (response.status === 401)
      throw new TokenRefused();
    if (!response.ok) {
      let reason = response.statusText;
      try {
        const body = await response.json();
        if (body && typeof body.error === 'string')
          reason = body.error;
      } catch (ignored) {
        // The status line is all there is to tell.
      }
      throw new Error(`The server answered ${response.status}: ${reason}`);
    }
    return response.json();
  }

  function askForToken(refused) {
    sessionStorage.removeItem(tokenKey);
    for (const id of ['charts', 'empty', 'product-chooser', 'forget-token'])
      show(id, false);
    show('token-form', true);
    showStatus(refused ? 'The server refused this token.' : '', refused);
    element('token').focus();
    setState('token');
  }

  function fillSelect(select, values, selected) {
    select.replaceChildren(...values.map(value => {
      const option = document.createElement('option');
      option.value = value;
      option.textContent = value || 'Choose…';
      option.selected = value === selected;
      return option;
    }));
  }

  // How many characters of a label fit beside a bar: about a third of the chart's width.
  function labelRoom(chartWidth) {
    return Math.max(14, Math.min(labelLength, Math.floor(chartWidth / 16)));
  }

  function shortLabel(label, room) {
    const text = String(label);
    return text.length > room ? text.slice(0, room - 1) + '…' : text;
  }

  // A long label on up to three lines, broken after its commas and bars where it can be.
  function wrappedLabel(label, room) {
    const words = String(label).split(/(?<=[,|]) /);
    const lines = [];
    for (const word of words) {
      const last = lines.length - 1;
      if (last >= 0 && lines[last].length + 1 + word.length <= room)
        lines[last] += ' ' + word;
      else
        lines.push(word);
    }
    if (lines.length > labelLines)
      lines.splice(labelLines - 1, lines.length, lines.slice(labelLines - 1).join(' '));
    const shortened = lines.map(line => shortLabel(line, room));
    return shortened.length === 1 ? shortened[0] : shortened;
  }

  // Days from the first reported one (at least two weeks back from the last) to the
  // last, with the days without reports shown as zero.
  function dailySeries(reportsPerDay) {
    const counts = new Map(reportsPerDay.map(entry => [entry.day, entry.count]));
    const days = [...counts.keys()].sort();
    const dayMs = 86400000;
    const last = Date.parse(days[days.length - 1] + 'T00:00:00Z');
    const first = Math.min(Date.parse(days[0] + 'T00:00:00Z'), last - (daysShownAtLeast - 1) * dayMs);
    const labels = [];
    const values = [];
    for (let time = first; time <= last; time += dayMs) {
      const day = new Date(time).toISOString().slice(0, 10);
      labels.push(day);
      values.push(counts.get(day) || 0);
    }
    return { labels, values };
  }

  // "2.10.1", "v6.4", "1.0-rc2": numbers separated by dots, an optional suffix. A plain
  // number (a count, a duration) is no version.
  const versionPattern = /^v?(\d+(?:\.\d+)+)([-+~].*)?$/;

  // Newest first: numerically part by part, 2.0.1 after 2.0, a release after its "-rc".
  function compareVersionsNewestFirst(a, b) {
    const [, aNumbers, aSuffix = ''] = versionPattern.exec(a);
    const [, bNumbers, bSuffix = ''] = versionPattern.exec(b);
    const aParts = aNumbers.split('.').map(Number);
    const bParts = bNumbers.split('.').map(Number);
    for (let i = 0; i < Math.max(aParts.length, bParts.length); ++i) {
      const difference = (bParts[i] ?? -1) - (aParts[i] ?? -1);
      if (difference)
        return difference;
    }
    if (!aSuffix !== !bSuffix)
      return aSuffix ? 1 : -1;
    return bSuffix.localeCompare(aSuffix);
  }

  // The most frequent values, the rest (with what the server counted as other) summed up
  // in one bar so that the chart stays legible. Versions are then shown in version order.
  function topValues(values, otherCount) {
    const sorted = [...values].sort((a, b) => b.count - a.count);
    const room = otherCount > 0 ? valuesShownAtMost - 1 : valuesShownAtMost;
    const shown = sorted.length <= room ? sorted : sorted.slice(0, valuesShownAtMost - 1);
    if (shown.length > 1 && shown.every(entry => versionPattern.test(entry.value)))
      shown.sort((a, b) => compareVersionsNewestFirst(a.value, b.value));
    const rest = sorted.slice(shown.length);
    const restCount = rest.reduce((sum, entry) => sum + entry.count, otherCount);
    if (restCount === 0)
      return shown;
    const label = rest.length ? `(${rest.length}${otherCount ? '+' : ''} other values)` : '(other values)';
    return [...shown, { value: label, count: restCount }];
  }

  function drawChart(id, type, labels, values, options) {
    const data = {
      labels,
      datasets: [{
        label: 'Reports',
        data: values,
        backgroundColor: options.colours || palette[0],
        borderRadius: 3,
        maxBarThickness: 48,
      }],
    };
    if (charts[id]) {
      charts[id].data = data;
      charts[id].options.indexAxis = options.horizontal ? 'y' : 'x';
      charts[id].update();
      return;
    }
    const valueAxis = { beginAtZero: true, ticks: { precision: 0 } };
    const labelAxis = {
      ticks: {
        autoSkip: !options.horizontal,
        callback(value) {
          const room = labelRoom(this.chart.width);
          const label = this.getLabelForValue(value);
          return options.horizontal ? wrappedLabel(label, room) : shortLabel(label, room);
        },
      },
    };
    charts[id] = new Chart(element(id), {
      type,
      data,
      options: {
        indexAxis: options.horizontal ? 'y' : 'x',
        animation: false,
        maintainAspectRatio: false,
        plugins: {
          legend: { display: false },
          tooltip: { callbacks: { title: items => items.length ? String(items[0].label) : '' } },
        },
        scales: options.horizontal ? { x: valueAxis, y: labelAxis } : { x: labelAxis, y: valueAxis },
      },
    });
  }

  // Horizontal bar charts grow with their number of bars and the lines of their labels.
  function fitHeight(boxId, labels) {
    const box = element(boxId);
    const room = labelRoom(box.clientWidth);
    const lines = labels.reduce((sum, label) => {
      const wrapped = wrappedLabel(label, room);
      return sum + Math.max(1.5, Array.isArray(wrapped) ? wrapped.length : 1);
    }, 0);
    box.style.height = Math.max(160, 40 + Math.ceil(lines * 16)) + 'px';
  }

  function render(stats) {
    const total = stats.reportsPerDay.reduce((sum, entry) => sum + entry.count, 0);
    show('product-chooser', true);
    show('forget-token', true);
    show('token-form', false);
    showStatus('');
    if (total === 0) {
      show('charts', false);
      show('empty', true);
      element('empty-text').textContent =
        `The server has no reports for ${stats.product} yet. They appear here once an application ` +
        `with this product identifier submits to ${location.origin}/receiver/submit/${stats.product}.`;
      setState('empty');
      return;
    }
    show('empty', false);
    show('charts', true);
    element('summary').textContent =
      `${total} ${total === 1 ? 'report' : 'reports'} for ${stats.product}, on ${stats.reportsPerDay.length} ` +
      `${stats.reportsPerDay.length === 1 ? 'day' : 'days'}.`;

    const daily = dailySeries(stats.reportsPerDay);
    drawChart('per-day', 'bar', daily.labels, daily.values, {});

    const sources = [...stats.sources].sort((a, b) => b.reports - a.reports || a.source.localeCompare(b.source));
    // Reports that carried more sources than the server counts for them.
    const sourceBars = stats.otherSources > 0 ? [...sources, { source: '(other sources)', reports: stats.otherSources }] : sources;
    fitHeight('sources-box', sourceBars.map(entry => entry.source));
    drawChart('sources', 'bar', sourceBars.map(entry => entry.source), sourceBars.map(entry => entry.reports),
              { horizontal: true, colours: palette[2] });

    const choices = [...preferredSources];
    for (const entry of sources) {
      if (!choices.includes(entry.source))
        choices.push(entry.source);
    }
    fillSelect(element('source'), choices, source);

    const values = topValues(stats.distribution.values, stats.distribution.otherValues || 0);
    const noValues = values.length === 0;
    show('distribution-empty', noValues);
    show('distribution-box', !noValues);
    element('distribution-empty').textContent = noValues ? `No report carries ${source}.` : '';
    fitHeight('distribution-box', values.map(entry => entry.value));
    drawChart('distribution', 'bar', values.map(entry => entry.value), values.map(entry => entry.count),
              { horizontal: true, colours: values.map((entry, index) => palette[index % palette.length]) });
    setState('ready');
  }

  async function showProduct() {
    updateAddress();
    if (!product) {
      show('charts', false);
      show('empty', false);
      showStatus('Choose a product.');
      setState('choose');
      return;
    }
    setState('loading');
    render(await api(`products/${encodeURIComponent(product)}/stats?source=${encodeURIComponent(source)}`));
  }

  async function start() {
    if (!token()) {
      askForToken(false);
      return;
    }
    setState('loading');
    const { products } = await api('products');
    const choices = [...products].sort();
    if (product && !choices.includes(product))
      choices.unshift(product);
    if (!product && choices.length === 1)
      product = choices[0];
    if (choices.length === 0) {
      show('product-chooser', false);
      show('forget-token', true);
      show('token-form', false);
      showStatus('The server has no products yet. Add one with "mirelo-server product add ID".');
      setState('choose');
      return;
    }
    fillSelect(element('product'), product ? choices : ['', ...choices], product);
    show('product-chooser', true);
    show('forget-token', true);
    show('token-form', false);
    await showProduct();
  }

  function run(step) {
    step().catch(error => {
      if (error instanceof TokenRefused) {
        askForToken(true);
        return;
      }
      showStatus(error.message || String(error), true);
      setState('error');
    });
  }

  function init() {
    takeTokenFromFragment();
    const query = new URLSearchParams(location.search);
    product = query.get('product') || '';
    source = query.get('source') || source;

    element('token-form').addEventListener('submit', event => {
      event.preventDefault();
      sessionStorage.setItem(tokenKey, element('token').value);
      element('token').value = '';
      run(start);
    });
    element('forget-token').addEventListener('click', () => askForToken(false));
    element('product').addEventListener('change', event => {
      product = event.target.value;
      run(showProduct);
    });
    element('source').addEventListener('change', event => {
      source = event.target.value;
      run(showProduct);
    });
    run(start);
  }

  init();
})();
