/*
 * Rebuilds the key only when the font differs.
 */
#include "mapa/chavedefonte.h"

namespace zarn {

const QString& ChaveDeFonte::de(const QFont& fonte)
{
    // A default font equals m_fonte before any key exists.
    if (m_chave.isEmpty() || !(fonte == m_fonte)) {
        m_fonte = fonte;
        m_chave = fonte.key();
    }
    return m_chave;
}

}
