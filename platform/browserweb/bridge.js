// The host's bridge, in a world of its own that the page's scripts cannot
// see; it reports the document's state over the web channel and answers
// the host's requests with the same state.
(function () {
    if (window.qbx)
        return;
    var commands = QBX_COMMANDS;
    var catchLinks = QBX_CATCH_LINKS;
    var dirty = false;
    var kept = null;
    var channel = null;

    function supported(name) {
        try { return document.queryCommandSupported(name); } catch (e) { return false; }
    }
    function flags(command) {
        var name = command[1], latches = command[2], kind = command[3];
        var f = 1;
        if (kind !== 'editing' || name === 'clearSelection') {
            f |= 2;
            return f;
        }
        if (!supported(name))
            return 0;
        try { if (document.queryCommandEnabled(name)) f |= 2; } catch (e) {}
        if (latches) {
            try { if (document.queryCommandState(name)) f |= 4; } catch (e) {}
        }
        return f;
    }
    function charset() {
        var metas = document.getElementsByTagName('meta');
        for (var i = 0; i < metas.length; ++i) {
            var c = metas[i].getAttribute('charset');
            if (c) return c;
            var content = metas[i].getAttribute('content') || '';
            var at = content.toLowerCase().indexOf('charset=');
            if (at >= 0) return content.substring(at + 8).split(/[\s;"'>]/)[0];
        }
        return document.characterSet;
    }
    // Search keys are shown in marks of the bridge's own, which no copy of
    // the document holds.
    var MARK = 'span[data-qbx-highlight]';
    function unmark(root) {
        var marks = root.querySelectorAll(MARK);
        for (var i = 0; i < marks.length; ++i) {
            var mark = marks[i], parent = mark.parentNode;
            while (mark.firstChild)
                parent.insertBefore(mark.firstChild, mark);
            parent.removeChild(mark);
            parent.normalize();
        }
    }
    function highlight(keys, scroll) {
        unmark(document);
        if (!document.body)
            return;
        var texts = [];
        var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, {
            acceptNode: function (node) {
                var name = node.parentNode ? node.parentNode.nodeName : '';
                return name === 'SCRIPT' || name === 'STYLE' || name === 'TEXTAREA' ? NodeFilter.FILTER_REJECT
                                                                                    : NodeFilter.FILTER_ACCEPT;
            }
        });
        for (var n = walker.nextNode(); n; n = walker.nextNode())
            texts.push(n);
        var first = null;
        for (var t = 0; t < texts.length; ++t) {
            var node = texts[t];
            // Every hit of every key in this text, earliest first, none
            // inside another.
            var hits = [];
            for (var k = 0; k < keys.length; ++k) {
                if (!keys[k]) continue;
                for (var at = node.data.indexOf(keys[k]); at >= 0; at = node.data.indexOf(keys[k], at + keys[k].length))
                    hits.push([at, at + keys[k].length]);
            }
            hits.sort(function (a, b) { return a[0] - b[0]; });
            var end = 0, kept = [];
            for (var h = 0; h < hits.length; ++h) {
                if (hits[h][0] >= end) { kept.push(hits[h]); end = hits[h][1]; }
            }
            var lead = null;
            for (var m = kept.length - 1; m >= 0; --m) {
                var rest = node.splitText(kept[m][0]);
                rest.splitText(kept[m][1] - kept[m][0]);
                var mark = document.createElement('span');
                mark.setAttribute('data-qbx-highlight', '');
                mark.style.backgroundColor = '#ffff00';
                mark.style.color = '#000000';
                rest.parentNode.insertBefore(mark, rest);
                mark.appendChild(rest);
                lead = mark;
            }
            if (!first)
                first = lead;
        }
        if (scroll && first)
            first.scrollIntoView({ block: 'center' });
    }
    function html() {
        var doctype = '';
        if (document.doctype)
            doctype = '<!DOCTYPE ' + document.doctype.name + '>\n';
        var root = document.documentElement;
        if (root.querySelector(MARK)) {
            root = root.cloneNode(true);
            unmark(root);
        }
        return doctype + root.outerHTML;
    }
    // The link that holds the selection, or null.
    function selectionLink() {
        var selection = window.getSelection();
        if (!selection || selection.rangeCount === 0)
            return null;
        for (var e = selection.getRangeAt(0).commonAncestorContainer; e; e = e.parentNode) {
            if (e.nodeType === 1 && e.nodeName === 'A' && e.hasAttribute('href'))
                return e;
        }
        return null;
    }
    function linkState() {
        var a = selectionLink();
        return a ? { href: a.href, text: a.innerText, elements: a.children.length > 0 } : null;
    }
    function state() {
        var states = {};
        for (var i = 0; i < commands.length; ++i)
            states[commands[i][0]] = flags(commands[i]);
        var selection = window.getSelection();
        var type = 'None', picture = '';
        if (selection && selection.rangeCount > 0 && !selection.isCollapsed) {
            type = 'Text';
            var range = selection.getRangeAt(0);
            var node = range.startContainer.childNodes ? range.startContainer.childNodes[range.startOffset] : null;
            if (node && node.nodeName === 'IMG' && range.endOffset === range.startOffset + 1) {
                type = 'Control';
                picture = node.src;
            }
        }
        var images = [];
        for (var j = 0; j < document.images.length; ++j)
            images.push(document.images[j].src);
        var fontName = '', fontSize = '', foreColor = '';
        try { fontName = document.queryCommandValue('fontName'); } catch (e) {}
        try { fontSize = document.queryCommandValue('fontSize'); } catch (e) {}
        try { foreColor = document.queryCommandValue('foreColor'); } catch (e) {}
        return {
            html: html(), dirty: dirty, states: states, images: images,
            text: document.body ? document.body.innerText : '',
            charset: charset(), selectionType: type, selectionText: selection ? selection.toString() : '',
            fontName: fontName, fontSize: fontSize, foreColor: foreColor, designMode: document.designMode === 'on',
            link: linkState(), highlights: document.querySelectorAll(MARK).length, picture: picture
        };
    }
    function report() {
        if (channel)
            channel.objects.qbxHost.report(state());
    }
    function linkOf(element) {
        for (var e = element; e && e.nodeType === 1; e = e.parentElement) {
            if (e.nodeName === 'IMG')
                continue;
            var href = e.getAttribute('href');
            if (href)
                return e.href || href;
        }
        return '';
    }
    var qbx = {
        state: state,
        setHTML: function (text) {
            document.documentElement.innerHTML = text;
            dirty = false;
            return state();
        },
        exec: function (name, value) {
            if (name === 'clearSelection') {
                window.getSelection().removeAllRanges();
            } else {
                document.execCommand(name, false, value === '' ? null : value);
                dirty = true;
            }
            return state();
        },
        highlight: function (keys, scroll) { highlight(keys, scroll); return state(); },
        // The selection kept across a find that may take it away.
        keepSelection: function () {
            var selection = window.getSelection();
            kept = selection.rangeCount > 0 ? selection.getRangeAt(0).cloneRange() : null;
            return state();
        },
        restoreSelection: function () {
            var selection = window.getSelection();
            selection.removeAllRanges();
            if (kept)
                selection.addRange(kept);
            return state();
        },
        setDesignMode: function (on) { document.designMode = on ? 'on' : 'off'; return state(); },
        setDirty: function (on) { dirty = on; return state(); },
        setImage: function (index, src) {
            if (index < document.images.length) document.images[index].setAttribute('src', src);
            return state();
        },
        replaceSelection: function (text) {
            var selection = window.getSelection();
            if (selection.rangeCount > 0) {
                var range = selection.getRangeAt(0);
                range.deleteContents();
                var node = document.createTextNode(text);
                range.insertNode(node);
                range.setStartAfter(node);
                selection.removeAllRanges();
                selection.addRange(range);
                dirty = true;
            }
            return state();
        },
        setLink: function (href, text) {
            var a = selectionLink();
            if (!a) return state();
            a.setAttribute('href', href);
            // A link around a picture keeps it unless the user gave a text.
            if (text !== '' || a.children.length === 0)
                a.textContent = text;
            dirty = true;
            return state();
        },
        setBodyColor: function (rrggbb, text) {
            if (!document.body) return state();
            document.body.setAttribute(text ? 'text' : 'bgcolor', rrggbb);
            dirty = true;
            return state();
        },
        selectNode: function (selector) {
            var node = document.querySelector(selector);
            if (node) {
                var range = document.createRange();
                range.selectNodeContents(node);
                window.getSelection().removeAllRanges();
                window.getSelection().addRange(range);
            }
            return state();
        }
    };
    window.qbx = qbx;
    document.addEventListener('input', function () { dirty = true; report(); }, true);
    document.addEventListener('selectionchange', function () { report(); }, true);
    document.addEventListener('click', function (event) {
        if (!catchLinks) return;
        var url = linkOf(event.target);
        if (!url) return;
        event.preventDefault();
        if (channel) channel.objects.qbxHost.linkClicked(url);
    }, true);
    var hovered = '';
    document.addEventListener('mousemove', function (event) {
        var url = linkOf(event.target);
        if (url === hovered) return;
        hovered = url;
        if (channel) channel.objects.qbxHost.linkHovered(url);
    }, true);
    new QWebChannel(qt.webChannelTransport, function (c) { channel = c; report(); });
})();
